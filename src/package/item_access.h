#pragma once
// Package item access: every item is copied out of the program file into a work file of a fixed
// name, unpacked on the way when it is packed, and then opened by name like any other file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "package/package_reader.h"
#include "package/package_records.h"
#include "platform/work_folder.h"

namespace saver {

// Work file names (extensions are appended from the package where the name has none). No two
// groups' names differ in letter case alone: the systems whose names ignore case would take them
// for one file (the melody and the enter sound, the preview and a bitmap item).
inline constexpr std::string_view kWorkFileItem = "SSIMG";
inline constexpr std::string_view kWorkFilePreview = "SSPRV.BMP";
inline constexpr std::string_view kWorkFileBanner = "SSIMGkk.BMP";
inline constexpr std::string_view kWorkFileExitBanner = "SSEB";
inline constexpr std::string_view kWorkFileLogo = "SSLG";
inline constexpr std::string_view kWorkFileBackground = "SSBG";
inline constexpr std::string_view kWorkFileWallpaper = "SSWIMG";
inline constexpr std::string_view kWorkFileMaskBitmap = "SSMASK.bmp";
inline constexpr std::string_view kWorkFileMaskPng = "SSMASK.png";
inline constexpr std::string_view kWorkFileMaskGif = "SSMASK.gif";
inline constexpr std::string_view kWorkFileEnterSound = "SSESND";
inline constexpr std::string_view kWorkFileMelody = "SSSND";
inline constexpr std::string_view kWorkFileData = "SSDATA.DAT";

// Stored items are copied through one buffer of this size.
inline constexpr int64_t kExtractChunkSize = 524288;

// The work folder path, ending with a separator, from the platform's work folder service.
std::string GetWorkFolder(IWorkFolder& folder);

// Where an item lies in the program file and how it is stored: the arguments of ExtractItem.
struct TItemSource {
  int64_t Position = 0;  // absolute position in the program file
  bool Packed = false;
  int64_t Size = 0;        // unpacked size
  int64_t PackedSize = 0;  // bytes stored in the file
};

TItemSource FlashSource(const TPackage& package);
TItemSource PreviewSource(const TPackage& package);
TItemSource BannerSource(const TPackage& package);
TItemSource ExitBannerSource(const TPackage& package);
TItemSource LogoSource(const TPackage& package);
TItemSource BackgroundSource(const TPackage& package);
TItemSource PictureSource(const TPackage& package, const TSCPictureEntry& entry);
TItemSource MaskSource(const TPackage& package, const TSCMaskEntry& entry);
TItemSource EnterSoundSource(const TPackage& package, const TSCSoundEntry& entry);
// A melody's Offset counts from the start of the music block, not from the package start.
TItemSource MusicSource(const TPackage& package, const TSCMusicEntry& entry);

// A stored extension made safe to append to a file name: path separators, drive colons and NULs
// become underscores.
std::string SafeExtension(std::string_view ext);

// Work file names of the groups. A stored extension is data from the file: path separators in it
// are replaced so the name always stays inside the work folder.
std::string ExitBannerFileName(const TSCFixedSizeInfo& info);
std::string LogoFileName(const TSCFixedSizeInfo& info);
std::string BackgroundFileName(const TSCFixedSizeInfo& info);
std::string PictureFileName(const TSCPictureEntry& entry);
std::string WallpaperFileName(const TSCPictureEntry& entry);
std::string MaskFileName(const TSCMaskEntry& entry);
std::string EnterSoundFileName(const TSCSoundEntry& entry);
std::string MelodyFileName(const TSCMusicEntry& entry);

// How a copy went.
enum class TExtractStatus {
  Complete,          // the target holds the item
  Truncated,         // the data unpacked to more than Size bytes: the rest was dropped
  Short,             // the data ended early (beyond the end of the file, or a short zlib stream)
  BadData,           // the zlib data is damaged; the bytes before the damage were written
  SourceUnreadable,  // the program file could not be opened
  TargetUnwritable,  // the work file could not be created or written (a full disk among others)
  NoRoom,            // the work file's folder has less room than the item needs; nothing written
};

// Copies one item into `target` (created anew, replacing any file of that name) and says how it
// went. Packed items are inflated through fixed buffers and at most `size` bytes are written,
// so neither a lying Size nor a zlib bomb can exhaust memory or disk. Stored items are copied in
// chunks of kExtractChunkSize; a stored `size` of 0 copies the rest of the file.
TExtractStatus CopyItem(const std::string& source, const std::string& target, bool packed, int64_t size,
                        int64_t packedSize, int64_t position) noexcept;
// The same from the program file the package was read from.
TExtractStatus CopyItem(TProgramFile& source, const std::string& target, bool packed, int64_t size,
                        int64_t packedSize, int64_t position) noexcept;

// An item that could not be copied, for callers that skip it by an exception.
class TExtractError : public std::runtime_error {
 public:
  TExtractError() : std::runtime_error("the item cannot be copied to the work folder") {}
};

// The player's form. A damaged item still gives the bytes it has, for its loader to refuse; an
// item whose copy could not be written (a full disk, no room for it, no program file) leaves no
// work file, says so on standard error and gives false: the item is skipped.
bool ExtractItem(const TPackage& package, const TItemSource& item, const std::string& target) noexcept;

}  // namespace saver
