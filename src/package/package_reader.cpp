/*
 * Reads the package that sits at the end of a file, working backwards from its tail. ReadTail
 * decodes the fixed record, has CheckFixedSizeInfo test it and derives the package's start; block
 * positions then follow from adding up the block sizes. Texts and directories are read from those
 * positions, so the tail has to be read before them. One open file serves all reads, and its
 * single position is shared: each group of reads begins with a seek.
 */
#include "package/package_reader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

#include "package/file_reasons.h"
#include "text/byte_order.h"
#include "text/file_names.h"

namespace saver {

// For the exit banner, the logo and the background the packed size counts, because that is the
// space they take in the file; their unpacked sizes play no part in the layout.
int64_t BlockSize(const TSCFixedSizeInfo& info, TPackageBlock block) {
  switch (block) {
    case TPackageBlock::Flash: return info.FlashSize;
    case TPackageBlock::Preview: return info.PreviewSize;
    case TPackageBlock::Banner: return info.BannerSize;
    case TPackageBlock::ExitBanner: return info.ExitBannerPackedSize;
    case TPackageBlock::Logo: return info.LogoPackedSize;
    case TPackageBlock::Pictures: return info.PicturesSize;
    case TPackageBlock::Masks: return info.MasksSize;
    case TPackageBlock::EnterSounds: return info.EnterSoundsSize;
    case TPackageBlock::Background: return info.BackgroundPackedSize;
    case TPackageBlock::Music: return info.MusicSize;
    case TPackageBlock::Strings: return info.StringsSize;
  }
  // Reached only by a value that names no block; it counts as empty.
  return 0;
}

// Adds the sizes of the blocks before this one, so the order of the enumerators is the order in
// the file, and moving one would shift the blocks after it. Flash comes first and gets offset 0.
int64_t BlockOffset(const TSCFixedSizeInfo& info, TPackageBlock block) {
  int64_t offset = 0;  // 64-bit: eleven int32 sizes cannot overflow it
  for (int k = int(TPackageBlock::Flash); k < int(block); ++k)
    offset += BlockSize(info, TPackageBlock(k));
  return offset;
}

// The order of the tests matters: negative sizes are refused before the sums, where one could
// cancel another and hide a block that runs too far. The later reads rely on these bounds and do
// not test counts again.
void CheckFixedSizeInfo(const TSCFixedSizeInfo& info, int64_t fileSize) {
  if (info.PackageSize < kPackageTailSize || info.PackageSize > fileSize)
    throw TPackageError("PackageSize " + std::to_string(info.PackageSize) +
                        " does not fit a file of " + std::to_string(fileSize) + " bytes");
  const std::pair<const char*, int32_t> counts[] = {
      {"PictureCount", info.PictureCount},     {"MusicCount", info.MusicCount},
      {"MaskCount", info.MaskCount},           {"EnterSoundCount", info.EnterSoundCount},
      {"BackgroundSize", info.BackgroundSize}, {"ExitBannerSize", info.ExitBannerSize},
      {"LogoSize", info.LogoSize},
  };
  for (const auto& [name, value] : counts)
    if (value < 0) throw TPackageError(std::string(name) + " is negative");
  for (int k = int(TPackageBlock::Flash); k <= int(TPackageBlock::Strings); ++k)
    if (BlockSize(info, TPackageBlock(k)) < 0)
      throw TPackageError("the size of block " + std::to_string(k) + " is negative");
  // The blocks lie between the package start and the tail; the tail is the file's last 230 bytes.
  if (BlockOffset(info, TPackageBlock::Strings) + info.StringsSize > info.PackageSize - kPackageTailSize)
    throw TPackageError("the blocks run past the end of the package");
  const std::tuple<const char*, int32_t, int, int32_t> directories[] = {
      {"pictures", info.PictureCount, kPictureEntrySize, info.PicturesSize},
      {"masks", info.MaskCount, kMaskEntrySize, info.MasksSize},
      {"enter sounds", info.EnterSoundCount, kSoundEntrySize, info.EnterSoundsSize},
      {"music", info.MusicCount, kMusicEntrySize, info.MusicSize},
  };
  // Multiplied in 64 bits, since a large count times the entry size could overflow an int32. A
  // block may be larger than its directory.
  for (const auto& [name, count, entrySize, blockSize] : directories)
    if (int64_t(count) * entrySize > blockSize)
      throw TPackageError(std::string("the ") + name + " directory does not fit its block");
}

// A text is a two-byte length, low byte first, then that many bytes. `limit` is a position in the
// file, not a size: from 1000 with limit 1010 a length of 8 is accepted and 9 is refused. The
// stream is left just after the text, ready for the next one.
std::string ReadPackageString(std::istream& file, int64_t limit) {
  const auto start = static_cast<int64_t>(file.tellg());
  uint8_t lengthBytes[2];
  if (start < 0 || limit - start < 2 || !file.read(reinterpret_cast<char*>(lengthBytes), 2))
    throw TPackageError("a text runs past its block");
  const int64_t length = ReadLe16(lengthBytes);
  // Tested before the string is allocated, and as a subtraction from the room left.
  if (limit - start - 2 < length) throw TPackageError("a text runs past its block");
  std::string text(size_t(length), '\0');
  if (length > 0 && !file.read(text.data(), length)) throw TPackageError("a text runs past the file");
  return text;
}

TProgramFile::TProgramFile(std::string path) : FPath(std::move(path)) {
  // Cleared so that a value left by an earlier call cannot pass for the reason of a failure here.
  errno = 0;
  const std::filesystem::path file = PathFromUtf8(FPath);
  FFile.open(file, std::ios::binary | std::ios::in);
  // Opening a directory succeeds on some platforms, so a stream in good state is not proof enough.
  if (!FFile || !std::filesystem::is_regular_file(file)) throw TPackageError(FileFailure("cannot open", file));
  FFile.seekg(0, std::ios::end);
  FSize = static_cast<int64_t>(FFile.tellg());
  if (FSize < 0) throw TPackageError(FileFailure("cannot read", file));
}

std::istream& TProgramFile::At(int64_t position) {
  // An earlier read that hit the end leaves the stream failed, and seekg would then refuse to
  // move.
  FFile.clear();
  if (position < 0 || !FFile.seekg(position)) throw TPackageError("cannot seek in " + FPath);
  return FFile;
}

// FFile is made from FPath and FFileSize from FFile, so the class must declare them in this order.
TPackageReader::TPackageReader(std::string path)
    : FPath(std::move(path)), FFile(std::make_shared<TProgramFile>(FPath)), FFileSize(FFile->Size()) {}

void TPackageReader::Seek(int64_t position) { FFile->At(position); }

// Reads on from where the stream stands; the caller seeks first. A short read is an error, never a
// partial result.
void TPackageReader::ReadExactly(void* buffer, int64_t count) {
  std::istream& in = FFile->Stream();
  if (!in.read(static_cast<char*>(buffer), count) || in.gcount() != count) throw TPackageError("cannot read " + FPath);
}

// Only looks for the magic at the very end: true does not mean that the sizes in the tail make
// sense. A file too short to hold it gives false, not an exception.
bool TPackageReader::HasMagic() {
  if (FFileSize < kPackageMagicSize) return false;
  char magic[kPackageMagicSize];
  Seek(FFileSize - kPackageMagicSize);
  ReadExactly(magic, kPackageMagicSize);
  return std::string_view(magic, kPackageMagicSize) == kPackageMagic;
}

const TSCFixedSizeInfo& TPackageReader::ReadTail() {
  if (FFileSize < kPackageTailSize) throw TPackageError("no package at the end of " + FPath + " (too small to hold one)");
  std::array<uint8_t, kPackageTailSize> tail;
  Seek(FFileSize - kPackageTailSize);
  ReadExactly(tail.data(), tail.size());
  if (std::memcmp(tail.data() + kFixedSizeInfoSize, kPackageMagic.data(), kPackageMagicSize) != 0)
    throw TPackageError("no package at the end of " + FPath);
  FFixed = DecodeFixedSizeInfo(tail);
  CheckFixedSizeInfo(FFixed, FFileSize);
  // The package ends where the file ends: with 1000000 bytes and a PackageSize of 400000 it starts
  // at 600000.
  FStart = FFileSize - FFixed.PackageSize;
  // Set last, so a tail that fails a check does not count as read.
  FTailRead = true;
  return FFixed;
}

TSCVarSizeInfo TPackageReader::ReadStrings() {
  if (!FTailRead) ReadTail();
  TSCVarSizeInfo strings;
  const int64_t start = BlockStart(TPackageBlock::Strings);
  Seek(start);
  // The texts lie back to back, so one seek is enough and each read starts where the last one
  // stopped. All share the block's end as their limit.
  for (std::string& s : strings.Strings) s = ReadPackageString(FFile->Stream(), start + FFixed.StringsSize);
  return strings;
}

// Reads `count` records of `entrySize` bytes from the start of the block and passes each to
// `decode`. One buffer is reused for all of them, so an entry must not keep a pointer into it.
template <class TEntry>
std::vector<TEntry> TPackageReader::ReadEntries(TPackageBlock block, int32_t count, int entrySize,
                                                TEntry (*decode)(std::span<const uint8_t>)) {
  if (!FTailRead) ReadTail();
  // CheckFixedSizeInfo has bounded count * entrySize by the block, and the block by the file.
  std::vector<TEntry> entries;
  entries.reserve(size_t(count));
  std::vector<uint8_t> record(static_cast<size_t>(entrySize));
  Seek(BlockStart(block));
  for (int32_t i = 0; i < count; ++i) {
    ReadExactly(record.data(), entrySize);
    entries.push_back(decode(record));
  }
  return entries;
}

std::vector<TSCPictureEntry> TPackageReader::ReadPictureEntries() {
  return ReadEntries<TSCPictureEntry>(TPackageBlock::Pictures, FFixed.PictureCount, kPictureEntrySize,
                                      &DecodePictureEntry);
}
std::vector<TSCMaskEntry> TPackageReader::ReadMaskEntries() {
  return ReadEntries<TSCMaskEntry>(TPackageBlock::Masks, FFixed.MaskCount, kMaskEntrySize, &DecodeMaskEntry);
}
std::vector<TSCSoundEntry> TPackageReader::ReadSoundEntries() {
  return ReadEntries<TSCSoundEntry>(TPackageBlock::EnterSounds, FFixed.EnterSoundCount, kSoundEntrySize,
                                    &DecodeSoundEntry);
}
std::vector<TSCMusicEntry> TPackageReader::ReadMusicEntries() {
  return ReadEntries<TSCMusicEntry>(TPackageBlock::Music, FFixed.MusicCount, kMusicEntrySize,
                                    &DecodeMusicEntry);
}

// For callers that need only the fixed record and the position: texts and directories are not read
// and stay as TPackage sets them up.
TPackage ReadPackageTail(const std::string& path) {
  TPackageReader reader(path);
  TPackage package;
  package.FilePath = path;
  package.File = reader.File();
  package.Fixed = reader.ReadTail();
  package.FileSize = reader.FileSize();
  package.Start = reader.PackageStart();
  return package;
}

// ReadTail comes before the other reads because the counts passed on for the directories are taken
// from the record it decodes. An error in any part throws, so no half-filled package is returned.
TPackage ReadPackage(const std::string& path) {
  TPackageReader reader(path);
  TPackage package;
  package.FilePath = path;
  package.File = reader.File();
  package.Fixed = reader.ReadTail();
  package.FileSize = reader.FileSize();
  package.Start = reader.PackageStart();
  package.Strings = reader.ReadStrings();
  package.Pictures = reader.ReadPictureEntries();
  package.Masks = reader.ReadMaskEntries();
  package.EnterSounds = reader.ReadSoundEntries();
  package.Music = reader.ReadMusicEntries();
  return package;
}

}  // namespace saver
