#pragma once
// The package's Flash block carries the player of Flash movies for the system the saver is built
// for. For Windows it is the Flash control file, stored as is and installed from there. For Linux
// it is the web player's files (script, WebAssembly, licences) in a small archive of its own,
// each file zlib-packed: a magic, a count, a directory, then the files' data.
//
//   "WEBFLASH"  8 bytes
//   count       uint32
//   count x     name length uint8, name (letters, digits, '.', '-', '_'; no leading dot),
//               size uint32, packed size uint32, CRC-32 of the unpacked bytes uint32
//   data        the packed files, one after the other, in directory order
//
// All integers little-endian. Every number is checked against the block before it is used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_reader.h"

namespace saver {

inline constexpr std::string_view kFlashPlayerFilesMagic = "WEBFLASH";
// No single player file is larger than this (the WebAssembly modules are about 14 MB).
inline constexpr uint32_t kFlashPlayerFileMaxSize = 256u << 20;

enum class TFlashBlockKind {
  Empty,        // no block
  PlayerFiles,  // the web player's files (Linux)
  Control,      // anything else: a control file as is (Windows)
};

struct TFlashPlayerFile {
  std::string Name;
  uint32_t Size = 0;
  uint32_t PackedSize = 0;
  uint32_t Crc = 0;
  int64_t Position = 0;  // of the packed data, in the program file
};

// What the package's Flash block holds, from its first bytes.
TFlashBlockKind FlashBlockKind(const TPackage& package);

// A name that may become a file name inside a folder of ours as it stands.
bool IsFlashPlayerFileName(std::string_view name);

// The directory of a block of player files. Throws TPackageError when the block is damaged.
std::vector<TFlashPlayerFile> ReadFlashPlayerFiles(const TPackage& package);
// One file's bytes, inflated and checked. Throws TPackageError when they are damaged.
std::vector<uint8_t> ReadFlashPlayerFile(const TPackage& package, const TFlashPlayerFile& file);

// The block made of these files (name, bytes). Throws std::invalid_argument for a name that is
// not a plain file name, or a file too large.
struct TFlashPlayerSource {
  std::string Name;
  std::vector<uint8_t> Bytes;
};
std::vector<uint8_t> EncodeFlashPlayerFiles(const std::vector<TFlashPlayerSource>& files);

}  // namespace saver
