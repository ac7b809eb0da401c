/*
 * Reads and writes the small archive of zlib-packed player files kept in a package's Flash block.
 * Reading goes in two steps: the directory is parsed and checked first, giving each file a
 * position in the program file, and one file's bytes are then fetched and inflated on request.
 * Positions are not stored; they follow from the directory's length and the packed sizes before
 * each file, so reader and writer must keep the same order. Damaged input ends in TPackageError,
 * while the encoder reports unusable sources with standard exceptions.
 */
#include "package/flash_block.h"
#include "text/byte_order.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace saver {

namespace {

constexpr size_t kCountSize = 4;
constexpr size_t kEntryFixedSize = 1 + 4 + 4 + 4;  // name length, size, packed size, CRC-32
// A directory entry takes at least this much: the count is checked against it.
constexpr size_t kEntryMinSize = kEntryFixedSize + 1;

void AppendUint32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// Opens the file afresh on each call and allocates size bytes before reading, so callers bound
// size by the block first. A short read throws instead of returning partly filled bytes.
std::vector<uint8_t> ReadAt(const std::string& path, int64_t position, size_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TPackageError("cannot open " + path);
  std::vector<uint8_t> bytes(size);
  in.seekg(position);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  if (size_t(in.gcount()) != size) throw TPackageError("the Flash block is truncated");
  return bytes;
}

uint32_t Crc(const std::vector<uint8_t>& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  return uint32_t(crc32(crc, bytes.data(), uInt(bytes.size())));
}

}  // namespace

// Only the magic is compared, so PlayerFiles does not promise a sound directory; a block too short
// for the magic counts as Control.
TFlashBlockKind FlashBlockKind(const TPackage& package) {
  const int64_t size = package.BlockSize(TPackageBlock::Flash);
  if (size <= 0) return TFlashBlockKind::Empty;
  if (size < int64_t(kFlashPlayerFilesMagic.size())) return TFlashBlockKind::Control;
  const std::vector<uint8_t> head =
      ReadAt(package.FilePath, package.BlockStart(TPackageBlock::Flash), kFlashPlayerFilesMagic.size());
  return std::string_view(reinterpret_cast<const char*>(head.data()), head.size()) == kFlashPlayerFilesMagic
             ? TFlashBlockKind::PlayerFiles
             : TFlashBlockKind::Control;
}

bool IsFlashPlayerFileName(std::string_view name) {
  // Refusing a leading dot also rules out "." and ".."; 255 is the most the one-byte length can
  // hold.
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

std::vector<TFlashPlayerFile> ReadFlashPlayerFiles(const TPackage& package) {
  const int64_t start = package.BlockStart(TPackageBlock::Flash);
  const int64_t size = package.BlockSize(TPackageBlock::Flash);
  const size_t head = kFlashPlayerFilesMagic.size() + kCountSize;
  if (size < int64_t(head)) throw TPackageError("the Flash block holds no player files");
  const std::vector<uint8_t> top = ReadAt(package.FilePath, start, head);
  if (std::string_view(reinterpret_cast<const char*>(top.data()), kFlashPlayerFilesMagic.size()) !=
      kFlashPlayerFilesMagic)
    throw TPackageError("the Flash block holds no player files");
  const uint32_t count = ReadLe32(top.data() + kFlashPlayerFilesMagic.size());
  // Multiplied in 64 bits so a huge count cannot wrap. A 40-byte block leaves 28 after the 12-byte
  // head, enough for two entries of 14, so a count of 3 is refused.
  if (uint64_t(count) * kEntryMinSize > uint64_t(size) - head) throw TPackageError("the Flash block's directory is damaged");
  // The directory is read whole: its largest possible size is bounded by the block's.
  const size_t directoryLimit = size_t(std::min<int64_t>(size - int64_t(head), int64_t(count) * (kEntryFixedSize + 255)));
  // With short names this reads past the directory into packed data; the loop stops after count
  // entries, so the surplus is ignored.
  const std::vector<uint8_t> directory = ReadAt(package.FilePath, start + int64_t(head), directoryLimit);
  std::vector<TFlashPlayerFile> files;
  files.reserve(count);
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 1 > directory.size()) throw TPackageError("the Flash block's directory is damaged");
    const size_t nameLength = directory[at];
    if (at + 1 + nameLength + 12 > directory.size()) throw TPackageError("the Flash block's directory is damaged");
    TFlashPlayerFile file;
    file.Name.assign(reinterpret_cast<const char*>(directory.data() + at + 1), nameLength);
    if (!IsFlashPlayerFileName(file.Name)) throw TPackageError("the Flash block names a file badly");
    const uint8_t* numbers = directory.data() + at + 1 + nameLength;
    file.Size = ReadLe32(numbers);
    file.PackedSize = ReadLe32(numbers + 4);
    file.Crc = ReadLe32(numbers + 8);
    if (file.Size > kFlashPlayerFileMaxSize) throw TPackageError("the Flash block holds a file too large");
    files.push_back(std::move(file));
    at += 1 + nameLength + 12;
  }
  // The loop left at as the directory's true length: a single entry named a.js takes 1 + 4 + 12 =
  // 17 bytes, so its data begins 29 bytes into the block.
  int64_t position = start + int64_t(head + at);
  const int64_t end = start + size;
  for (TFlashPlayerFile& file : files) {
    if (int64_t(file.PackedSize) > end - position) throw TPackageError("the Flash block is truncated");
    file.Position = position;
    position += file.PackedSize;
  }
  return files;
}

std::vector<uint8_t> ReadFlashPlayerFile(const TPackage& package, const TFlashPlayerFile& file) {
  const std::vector<uint8_t> packed = ReadAt(package.FilePath, file.Position, file.PackedSize);
  // Sized exactly from the directory: a stream that inflates to more fails in uncompress, one that
  // gives less shows in produced.
  std::vector<uint8_t> bytes(file.Size);
  uLongf produced = uLongf(bytes.size());
  const int status = uncompress(bytes.data(), &produced, packed.data(), uLong(packed.size()));
  if (status != Z_OK || produced != bytes.size() || Crc(bytes) != file.Crc)
    throw TPackageError("the player file " + file.Name + " in the Flash block is damaged");
  return bytes;
}

std::vector<uint8_t> EncodeFlashPlayerFiles(const std::vector<TFlashPlayerSource>& files) {
  std::vector<uint8_t> out(kFlashPlayerFilesMagic.begin(), kFlashPlayerFilesMagic.end());
  AppendUint32(out, uint32_t(files.size()));
  std::vector<std::vector<uint8_t>> packed;
  for (const TFlashPlayerSource& file : files) {
    if (!IsFlashPlayerFileName(file.Name)) throw std::invalid_argument("not a plain file name: " + file.Name);
    if (file.Bytes.size() > kFlashPlayerFileMaxSize) throw std::invalid_argument("too large a player file: " + file.Name);
    // Goes in as the buffer's capacity and comes back as the packed length.
    uLongf bound = compressBound(uLong(file.Bytes.size()));
    std::vector<uint8_t> data(bound);
    if (compress2(data.data(), &bound, file.Bytes.data(), uLong(file.Bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
      throw std::runtime_error("zlib cannot pack " + file.Name);
    data.resize(bound);
    out.push_back(uint8_t(file.Name.size()));
    out.insert(out.end(), file.Name.begin(), file.Name.end());
    AppendUint32(out, uint32_t(file.Bytes.size()));
    AppendUint32(out, uint32_t(data.size()));
    AppendUint32(out, Crc(file.Bytes));
    packed.push_back(std::move(data));
  }
  // Appended only once the directory is complete, in the same order, because the reader derives
  // positions from it.
  for (const std::vector<uint8_t>& data : packed) out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace saver
