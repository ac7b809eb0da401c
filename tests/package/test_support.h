#pragma once
// Small helpers shared by the package and tools tests: a temporary folder, whole-file reads and
// writes, zlib packing, and patching the fixed record of a built file.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/manifest.h"
#include "package/package_records.h"
#include "package/package_writer.h"
#include "support/temp_folder.h"

namespace saver::test {

using testing::TTempFolder;

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Bytes that do not compress, so packed sizes stay close to the data sizes.
inline std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = char(random() & 0xFF);
  return bytes;
}

inline std::string Deflate(const std::string& data, int level = Z_BEST_SPEED) {
  uLongf size = compressBound(uLong(data.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                uLong(data.size()), level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  packed.resize(size);
  return packed;
}

// A zlib stream of `count` zero bytes, made in pieces so the test never holds the unpacked data.
inline std::string DeflatedZeros(int64_t count) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
  std::string packed;
  int64_t left = count;
  int flush = Z_NO_FLUSH;
  do {
    const int64_t piece = std::min<int64_t>(left, int64_t(zeros.size()));
    left -= piece;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = zeros.data();
    z.avail_in = uInt(piece);
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return packed;
}

// Rewrites the fixed record at the end of a built file.
inline void PatchFixed(const std::filesystem::path& path, const std::function<void(TSCFixedSizeInfo&)>& change) {
  std::string bytes = ReadFile(path);
  const size_t at = bytes.size() - kPackageTailSize;
  TSCFixedSizeInfo info =
      DecodeFixedSizeInfo(std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kFixedSizeInfoSize));
  change(info);
  const auto record = EncodeFixedSizeInfo(info);
  bytes.replace(at, record.size(), reinterpret_cast<const char*>(record.data()), record.size());
  WriteFile(path, bytes);
}

inline uint32_t ReadU32At(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
         uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Writes `bytes` as the file `name` in `dir` and returns a manifest entry for it.
inline TManifestFile AddInput(const TTempFolder& dir, const std::string& name, const std::string& bytes, bool packed = true) {
  WriteFile(dir / name, bytes);
  TManifestFile file;
  file.Path = dir / name;
  file.Packed = packed;
  return file;
}

// Builds `manifest` onto a small player of `playerBytes` bytes; returns the saver's path.
inline std::filesystem::path BuildTestSaver(const TTempFolder& dir, const TManifest& manifest, size_t playerBytes = 4096,
                                            const std::string& name = "test.scr") {
  const std::filesystem::path player = dir / "player.bin";
  if (!std::filesystem::exists(player)) WriteFile(player, RandomBytes(playerBytes, 7));
  BuildSaver(manifest, player, dir / name);
  return dir / name;
}

}  // namespace saver::test
