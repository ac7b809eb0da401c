#pragma once
// Reading the content package at the end of the program file. The file is opened read-only and
// only ever read; every size taken from the package is checked against the file before it is used
// to seek, read or allocate, so a damaged or hostile file is reported as corrupt and nothing else.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_records.h"

namespace saver {

// Shown (with the application's title as caption) when the package cannot be read; the program
// then ends. The last reason names the operating system's own errors, by the name the platform
// gives its system (TPlatform::SystemName: "Windows" on Windows, "System" elsewhere).
inline std::string PackageMessage(std::string_view systemName) {
  return "The screen saver can not run because of one of the following reasons:\r\n\r\n"
         "* The file is corrupted\r\n* Your computer is out of resources\r\n* " +
         std::string(systemName) + " error";
}

// The blocks of the package, numbered in their order in the file.
enum class TPackageBlock : int {
  Flash = 1,
  Preview,
  Banner,
  ExitBanner,
  Logo,
  Pictures,
  Masks,
  EnterSounds,
  Background,
  Music,
  Strings,
};

// Size of a block as the fixed record gives it.
int64_t BlockSize(const TSCFixedSizeInfo& info, TPackageBlock block);
// Position of a block relative to the package start: the sizes of the blocks before it.
int64_t BlockOffset(const TSCFixedSizeInfo& info, TPackageBlock block);

// Checks a fixed record against the size of the file it closes: PackageSize from 230 to the file
// size, no negative count or size, blocks that fit between the package start and the tail, and
// directories that fit their blocks. Throws TPackageError saying what is wrong.
void CheckFixedSizeInfo(const TSCFixedSizeInfo& info, int64_t fileSize);

// The program file, open for reading for as long as anything holds it: the run's items are all
// copied through this one descriptor, so a saver file replaced while it runs (an update renames a
// new file over it) still gives the items of the package that was read.
class TProgramFile {
 public:
  // A file that cannot be opened, or is not a regular file, is a TPackageError.
  explicit TProgramFile(std::string path);
  const std::string& Path() const { return FPath; }
  int64_t Size() const { return FSize; }
  // The file's stream, its state cleared, at `position`; TPackageError when it cannot seek.
  std::istream& At(int64_t position);
  // The stream where the last read left it.
  std::istream& Stream() { return FFile; }

 private:
  std::string FPath;
  std::ifstream FFile;
  int64_t FSize = 0;
};

// Everything the package holds apart from the item data, kept for the whole run.
struct TPackage {
  std::string FilePath;
  // The file the package was read from, kept open for the run (empty for a package made in memory:
  // its items are then read through FilePath).
  std::shared_ptr<TProgramFile> File;
  int64_t FileSize = 0;
  int64_t Start = 0;  // P: the position of the package's first block in the file
  TSCFixedSizeInfo Fixed;
  TSCVarSizeInfo Strings;
  std::vector<TSCPictureEntry> Pictures;
  std::vector<TSCMaskEntry> Masks;
  std::vector<TSCSoundEntry> EnterSounds;
  std::vector<TSCMusicEntry> Music;

  int64_t BlockStart(TPackageBlock block) const { return Start + BlockOffset(Fixed, block); }
  int64_t BlockSize(TPackageBlock block) const { return saver::BlockSize(Fixed, block); }
};

// Reads one text: a uint16 length and that many bytes from the current position of `file`.
// Throws TPackageError when the text would reach past `limit` (a file position) or the file.
std::string ReadPackageString(std::istream& file, int64_t limit);

// Step-by-step access for start-up, which reads only what its mode needs: the tail first, then
// the texts, then the directories. Every call throws TPackageError on a corrupt package.
class TPackageReader {
 public:
  // Opens the file read-only; a file that cannot be opened is a TPackageError.
  explicit TPackageReader(std::string path);

  // Whether the file ends with the magic; says nothing about the package's soundness.
  bool HasMagic();
  // Reads and checks the fixed record and the magic; must come before the calls below.
  const TSCFixedSizeInfo& ReadTail();
  TSCVarSizeInfo ReadStrings();
  std::vector<TSCPictureEntry> ReadPictureEntries();
  std::vector<TSCMaskEntry> ReadMaskEntries();
  std::vector<TSCSoundEntry> ReadSoundEntries();
  std::vector<TSCMusicEntry> ReadMusicEntries();
  // Lets go of the file; a package given File() keeps it open.
  void Close() { FFile.reset(); }

  const std::string& Path() const { return FPath; }
  int64_t FileSize() const { return FFileSize; }
  const std::shared_ptr<TProgramFile>& File() const { return FFile; }
  int64_t PackageStart() const { return FStart; }
  const TSCFixedSizeInfo& Fixed() const { return FFixed; }
  int64_t BlockStart(TPackageBlock block) const { return FStart + BlockOffset(FFixed, block); }

 private:
  void Seek(int64_t position);
  void ReadExactly(void* buffer, int64_t count);
  template <class TEntry>
  std::vector<TEntry> ReadEntries(TPackageBlock block, int32_t count, int entrySize,
                                  TEntry (*decode)(std::span<const uint8_t>));

  std::string FPath;
  std::shared_ptr<TProgramFile> FFile;
  int64_t FFileSize = 0;
  int64_t FStart = 0;
  bool FTailRead = false;
  TSCFixedSizeInfo FFixed;
};

// Only the fixed record (and the package position): what the preview needs. Strings and
// directories of the result are empty.
TPackage ReadPackageTail(const std::string& path);
// The whole package: fixed record, texts and the four directories.
TPackage ReadPackage(const std::string& path);

}  // namespace saver
