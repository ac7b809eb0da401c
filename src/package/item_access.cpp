#include "package/item_access.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "text/file_names.h"

namespace saver {
namespace {

// Packed items stream through two buffers of this size, whatever the item's size.
constexpr size_t kInflateBufferSize = 65536;

std::string Join(std::string_view name, std::string_view ext) {
  return std::string(name) + SafeExtension(ext);
}

// The inflate stream, ended on every path out.
struct TInflater {
  z_stream Stream{};
  bool Ready = false;
  TInflater() { Ready = inflateInit(&Stream) == Z_OK; }
  ~TInflater() {
    if (Ready) inflateEnd(&Stream);
  }
};

TExtractStatus CopyStored(std::istream& in, std::ofstream& out, int64_t size, int64_t position,
                          int64_t fileSize) {
  if (size < 0 || position > fileSize) return TExtractStatus::Short;
  int64_t remaining = size == 0 ? fileSize - position : size;
  std::vector<char> chunk(size_t(std::min<int64_t>(remaining, kExtractChunkSize)));
  while (remaining > 0) {
    const int64_t want = std::min<int64_t>(remaining, kExtractChunkSize);
    in.read(chunk.data(), want);
    const int64_t got = in.gcount();
    if (got > 0 && !out.write(chunk.data(), got)) return TExtractStatus::TargetUnwritable;
    if (got < want) return TExtractStatus::Short;
    remaining -= got;
  }
  return TExtractStatus::Complete;
}

TExtractStatus CopyPacked(std::istream& in, std::ofstream& out, int64_t size, int64_t packedSize) {
  TInflater inflater;
  if (!inflater.Ready) return TExtractStatus::BadData;
  z_stream& z = inflater.Stream;
  std::vector<unsigned char> input(kInflateBufferSize), output(kInflateBufferSize);
  int64_t inputLeft = std::max<int64_t>(packedSize, 0);
  int64_t outputLeft = std::max<int64_t>(size, 0);

  // Feeds the next piece of packed data; false when the packed bytes are used up.
  auto refill = [&]() {
    if (z.avail_in > 0) return true;
    const int64_t want = std::min<int64_t>(inputLeft, int64_t(input.size()));
    if (want <= 0) return false;
    in.read(reinterpret_cast<char*>(input.data()), want);
    const int64_t got = in.gcount();
    inputLeft = got < want ? 0 : inputLeft - got;  // a short read means the end of the file
    z.next_in = input.data();
    z.avail_in = uInt(got);
    return got > 0;
  };

  while (outputLeft > 0) {
    const bool haveInput = refill();
    z.next_out = output.data();
    z.avail_out = uInt(std::min<int64_t>(outputLeft, int64_t(output.size())));
    const uInt offered = z.avail_out;
    const int ret = inflate(&z, Z_NO_FLUSH);  // also drains output held back from the last call
    const uInt produced = offered - z.avail_out;
    if (produced > 0 && !out.write(reinterpret_cast<char*>(output.data()), produced))
      return TExtractStatus::TargetUnwritable;
    outputLeft -= produced;
    if (ret == Z_STREAM_END) return outputLeft > 0 ? TExtractStatus::Short : TExtractStatus::Complete;
    if (ret != Z_OK && ret != Z_BUF_ERROR) return TExtractStatus::BadData;
    if (produced == 0 && !haveInput) return TExtractStatus::Short;
  }
  // All Size bytes are written. One more byte of output tells whether data was dropped; the
  // probe reads at most what it takes to make that byte, however large the rest of the stream.
  unsigned char probe;
  for (;;) {
    const bool haveInput = refill();
    z.next_out = &probe;
    z.avail_out = 1;
    const int ret = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) return TExtractStatus::Truncated;
    if (ret != Z_OK || !haveInput) break;
  }
  return TExtractStatus::Complete;
}

}  // namespace

std::string SafeExtension(std::string_view ext) {
  std::string safe(ext);
  for (char& c : safe)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
  return safe;
}

std::string GetWorkFolder(IWorkFolder& folder) {
  std::string path = folder.Path();
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  return path;
}

TItemSource FlashSource(const TPackage& p) {
  const int64_t size = p.Fixed.FlashSize;
  return {p.BlockStart(TPackageBlock::Flash), false, size, size};
}
TItemSource PreviewSource(const TPackage& p) {
  const int64_t size = p.Fixed.PreviewSize;
  return {p.BlockStart(TPackageBlock::Preview), false, size, size};
}
TItemSource BannerSource(const TPackage& p) {
  const int64_t size = p.Fixed.BannerSize;
  return {p.BlockStart(TPackageBlock::Banner), false, size, size};
}
TItemSource ExitBannerSource(const TPackage& p) {
  return {p.BlockStart(TPackageBlock::ExitBanner), true, p.Fixed.ExitBannerSize, p.Fixed.ExitBannerPackedSize};
}
TItemSource LogoSource(const TPackage& p) {
  return {p.BlockStart(TPackageBlock::Logo), true, p.Fixed.LogoSize, p.Fixed.LogoPackedSize};
}
TItemSource BackgroundSource(const TPackage& p) {
  return {p.BlockStart(TPackageBlock::Background), true, p.Fixed.BackgroundSize, p.Fixed.BackgroundPackedSize};
}
TItemSource PictureSource(const TPackage& p, const TSCPictureEntry& e) {
  return {p.Start + e.Offset, e.PackedSize > 0, e.Size, e.PackedSize};
}
TItemSource MaskSource(const TPackage& p, const TSCMaskEntry& e) {
  return {p.Start + e.Offset, e.PackedSize > 0, e.Size, e.PackedSize};
}
TItemSource EnterSoundSource(const TPackage& p, const TSCSoundEntry& e) {
  return {p.Start + e.Offset, e.PackedSize > 0, e.Size, e.PackedSize};
}
TItemSource MusicSource(const TPackage& p, const TSCMusicEntry& e) {
  return {p.BlockStart(TPackageBlock::Music) + e.Offset, e.PackedSize > 0, e.Size, e.PackedSize};
}

std::string ExitBannerFileName(const TSCFixedSizeInfo& info) { return Join(kWorkFileExitBanner, info.ExitBannerExt); }
std::string LogoFileName(const TSCFixedSizeInfo& info) { return Join(kWorkFileLogo, info.LogoExt); }
std::string BackgroundFileName(const TSCFixedSizeInfo& info) { return Join(kWorkFileBackground, info.BackPictureExt); }
std::string PictureFileName(const TSCPictureEntry& entry) { return Join(kWorkFileItem, entry.Ext); }
std::string WallpaperFileName(const TSCPictureEntry& entry) { return Join(kWorkFileWallpaper, entry.Ext); }
std::string MaskFileName(const TSCMaskEntry& entry) {
  switch (entry.MaskFormat) {
    case 0: return std::string(kWorkFileMaskBitmap);
    case 1: return std::string(kWorkFileMaskPng);
    default: return std::string(kWorkFileMaskGif);
  }
}
std::string EnterSoundFileName(const TSCSoundEntry& entry) { return Join(kWorkFileEnterSound, entry.Ext); }
std::string MelodyFileName(const TSCMusicEntry& entry) { return Join(kWorkFileMelody, entry.Ext); }

namespace {

// The copy itself, from a stream of the program file of `fileSize` bytes.
TExtractStatus CopyFrom(std::istream& in, int64_t fileSize, const std::string& target, bool packed, int64_t size,
                        int64_t packedSize, int64_t position) {
  // An item that cannot fit is not begun: a video must not fill the disk the user works on.
  const int64_t needed = packed || size > 0 ? std::max<int64_t>(size, 0) : std::max<int64_t>(fileSize - position, 0);
  std::error_code error;
  const std::filesystem::space_info room = std::filesystem::space(PathFromUtf8(target).parent_path(), error);
  if (!error && uint64_t(needed) > room.available) return TExtractStatus::NoRoom;
  // The target is made anew before anything else can fail, so a file left by an earlier item
  // of the group never stands in for this one.
  std::ofstream out(PathFromUtf8(target), std::ios::binary | std::ios::out | std::ios::trunc);
  if (!out) return TExtractStatus::TargetUnwritable;
  if (position < 0 || position > fileSize) return TExtractStatus::Short;
  in.clear();
  if (!in.seekg(position)) return TExtractStatus::Short;
  const TExtractStatus status =
      packed ? CopyPacked(in, out, size, packedSize) : CopyStored(in, out, size, position, fileSize);
  out.close();
  if (!out && status != TExtractStatus::TargetUnwritable) return TExtractStatus::TargetUnwritable;
  return status;
}

std::string_view Reason(TExtractStatus status) {
  switch (status) {
    case TExtractStatus::SourceUnreadable: return "the program file cannot be read";
    case TExtractStatus::TargetUnwritable: return "it cannot be written (is the disk full?)";
    case TExtractStatus::NoRoom: return "its folder has too little room for it";
    default: return "";
  }
}

}  // namespace

TExtractStatus CopyItem(const std::string& source, const std::string& target, bool packed, int64_t size,
                        int64_t packedSize, int64_t position) noexcept {
  try {
    std::ifstream in(PathFromUtf8(source), std::ios::binary | std::ios::in);
    if (!in) {
      // The target is made anew all the same: no earlier file of the group stands in for it.
      std::ofstream(PathFromUtf8(target), std::ios::binary | std::ios::trunc);
      return TExtractStatus::SourceUnreadable;
    }
    in.seekg(0, std::ios::end);
    const int64_t fileSize = static_cast<int64_t>(in.tellg());
    if (fileSize < 0) return TExtractStatus::SourceUnreadable;
    return CopyFrom(in, fileSize, target, packed, size, packedSize, position);
  } catch (...) {
    // Out of memory for the copy buffer, or a stream that throws: the item is simply missing.
    return TExtractStatus::SourceUnreadable;
  }
}

TExtractStatus CopyItem(TProgramFile& source, const std::string& target, bool packed, int64_t size,
                        int64_t packedSize, int64_t position) noexcept {
  try {
    return CopyFrom(source.Stream(), source.Size(), target, packed, size, packedSize, position);
  } catch (...) {
    return TExtractStatus::SourceUnreadable;
  }
}

bool ExtractItem(const TPackage& package, const TItemSource& item, const std::string& target) noexcept {
  const TExtractStatus status =
      package.File ? CopyItem(*package.File, target, item.Packed, item.Size, item.PackedSize, item.Position)
                   : CopyItem(package.FilePath, target, item.Packed, item.Size, item.PackedSize, item.Position);
  const std::string_view reason = Reason(status);
  if (reason.empty()) return true;
  RemoveFileQuietly(target);
  std::fprintf(stderr, "saver: %s is skipped: %.*s\n", target.c_str(), int(reason.size()), reason.data());
  return false;
}

}  // namespace saver
