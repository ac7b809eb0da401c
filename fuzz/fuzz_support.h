#pragma once
// What the fuzz targets share: a private folder for the files the code under test reads and
// writes (the readers take paths, as the programs give them), and the input written to a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace saver::fuzz {

// A folder of this process's own, made once, under the system's temporary folder.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("saver-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::string WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  const std::filesystem::path path = Scratch() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return path.string();
}

// Empties a folder of the scratch folder, made if missing, and returns it.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder = Scratch() / name;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace saver::fuzz
