#pragma once
// A private folder for one test, created empty under the system's temporary folder and removed
// with everything in it at the end.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace saver::testing {

class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix = "saver-test-") {
    // A random name that nobody else has: create_directory fails on an existing folder, so a
    // clash (or a folder planted beforehand) is never taken over.
    std::random_device seed;
    std::mt19937_64 random((uint64_t(seed()) << 32) ^ seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = base / (prefix + std::to_string(random() % 1000000000000ull));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
        FPath = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

 private:
  std::filesystem::path FPath;
};

}  // namespace saver::testing
