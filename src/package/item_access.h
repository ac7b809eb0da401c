#pragma once
// Package item access: every item is copied out of the program file into a work file of a fixed
// name, unpacked on the way when it is packed, and then opened by name like any other file.
#include <cstdint>
#include <string>
#include <string_view>

#include "package/package_reader.h"
#include "package/package_records.h"
#include "platform/work_folder.h"

namespace saver {

// Work file names (extensions are appended from the package where the name has none).
inline constexpr std::string_view kWorkFileItem = "SSIMG";
inline constexpr std::string_view kWorkFilePreview = "SSIMG.BMP";
inline constexpr std::string_view kWorkFileBanner = "SSIMGkk.BMP";
inline constexpr std::string_view kWorkFileExitBanner = "SSEB";
inline constexpr std::string_view kWorkFileLogo = "SSLG";
inline constexpr std::string_view kWorkFileBackground = "SSBG";
inline constexpr std::string_view kWorkFileWallpaper = "SSWIMG";
inline constexpr std::string_view kWorkFileMaskBitmap = "SSMASK.bmp";
inline constexpr std::string_view kWorkFileMaskPng = "SSMASK.png";
inline constexpr std::string_view kWorkFileMaskGif = "SSMASK.gif";
inline constexpr std::string_view kWorkFileEnterSound = "SSSnd";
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

// How a copy went; the player ignores it (item extraction never reports an error), the
// authoring tool reports it.
enum class TExtractStatus {
  Complete,          // the target holds the item
  Truncated,         // the data unpacked to more than Size bytes: the rest was dropped
  Short,             // the data ended early (beyond the end of the file, or a short zlib stream)
  BadData,           // the zlib data is damaged; the bytes before the damage were written
  SourceUnreadable,  // the program file could not be opened
  TargetUnwritable,  // the work file could not be created or written
};

// Copies one item into `target` (created anew, replacing any file of that name) and says how it
// went. Packed items are inflated through fixed buffers and at most `size` bytes are written,
// so neither a lying Size nor a zlib bomb can exhaust memory or disk. Stored items are copied in
// chunks of kExtractChunkSize; a stored `size` of 0 copies the rest of the file.
TExtractStatus CopyItem(const std::string& source, const std::string& target, bool packed, int64_t size,
                        int64_t packedSize, int64_t position) noexcept;

// The player's form: never reports an error. A failed item leaves a missing, empty or short
// target, which the caller's loader rejects.
void ExtractItem(const std::string& source, const std::string& target, bool packed, int64_t size,
                 int64_t packedSize, int64_t position) noexcept;
void ExtractItem(const TPackage& package, const TItemSource& item, const std::string& target) noexcept;

}  // namespace saver
