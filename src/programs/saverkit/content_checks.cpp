#include "programs/saverkit/content_checks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "package/display_values.h"
#include "pictures/picture_reader.h"
#include "programs/saverkit/photo_import.h"
#include "programs/saverkit/photo_reduce.h"
#include "slideshow/item_kind.h"

namespace saver {
namespace {

// The screen the enlargement warning measures against: a common full-HD display.
constexpr int32_t kTypicalScreenW = 1920, kTypicalScreenH = 1080;
constexpr double kEnlargementWarning = 4.0;

// Why the file cannot be read at all, or "" when it can.
std::string Unreadable(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return "no such file";
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::strerror(errno);
  return "";
}

[[noreturn]] void Refuse(const TManifestFile& file, const std::string& why) {
  throw TManifestError(file.Line, file.Path.string() + ": " + why);
}

// The reader's message without the path it repeats; a file that ends before its data does is
// "truncated", whichever library noticed it.
std::string Reason(const TManifestFile& file, const std::string& message) {
  for (const char* early : {"Premature end", "ends early", "Read Error", "truncated", "unexpected end"})
    if (message.find(early) != std::string::npos) return "truncated";
  std::string reason = message;
  const std::string path = file.Path.string();
  for (size_t at; (at = reason.find(": " + path)) != std::string::npos;) reason.erase(at, path.size() + 2);
  for (size_t at; (at = reason.find(path)) != std::string::npos;) reason.erase(at, path.size());
  return reason;
}

TBitmap32 Decode(const TManifestFile& file, const std::string& ext) {
  if (std::string why = Unreadable(file.Path); !why.empty()) Refuse(file, why);
  try {
    if (IsConvertedPhotoExt(ext)) return DecodeConvertedPhoto(file.Path, ext);
    return LoadPictureAs(file.Path.string(), ext);
  } catch (const std::runtime_error& error) {
    Refuse(file, Reason(file, error.what()));
  }
}

std::string FirstBytes(const std::filesystem::path& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), std::streamsize(count));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// A video or Flash item goes to a media player: only its header is checked here.
void CheckMediaHeader(const TManifestFile& file, const std::string& ext) {
  if (std::string why = Unreadable(file.Path); !why.empty()) Refuse(file, why);
  const std::string head = FirstBytes(file.Path, 12);
  const std::string kind = UpperExtension(ext);
  bool ok = false;
  std::string expected;
  if (kind == ".AVI") {
    ok = head.size() == 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "AVI ") == 0;
    expected = "an AVI file";
  } else if (kind == ".ASF" || kind == ".WMV") {
    ok = head.compare(0, 4, "\x30\x26\xB2\x75") == 0;
    expected = "an ASF (Windows Media) file";
  } else if (kind == ".MPG" || kind == ".MPEG") {
    ok = head.compare(0, 4, std::string("\0\0\1\xBA", 4)) == 0 || head.compare(0, 4, std::string("\0\0\1\xB3", 4)) == 0;
    expected = "an MPEG file";
  } else if (kind == ".MP4" || kind == ".M4V" || kind == ".MOV") {
    // An ISO media file starts with its type box; older QuickTime files with a movie, data or
    // padding box.
    const std::string box = head.size() >= 8 ? head.substr(4, 4) : "";
    ok = box == "ftyp" || box == "moov" || box == "mdat" || box == "wide" || box == "free" || box == "skip";
    expected = "an MPEG-4 or QuickTime video";
  } else if (kind == ".MKV" || kind == ".WEBM") {
    ok = head.compare(0, 4, "\x1A\x45\xDF\xA3") == 0;
    expected = "a Matroska or WebM video";
  } else if (kind == ".SWF") {
    ok = head.compare(0, 3, "FWS") == 0 || head.compare(0, 3, "CWS") == 0 || head.compare(0, 3, "ZWS") == 0;
    expected = "a Flash movie";
  } else {  // .FLA: a compound document or, in later versions, a zip archive
    ok = head.compare(0, 4, "\xD0\xCF\x11\xE0") == 0 || head.compare(0, 2, "PK") == 0;
    expected = "a Flash document";
  }
  if (!ok) Refuse(file, head.size() < 4 ? "truncated" : "not " + expected);
}

// A metafile is drawn by the system's metafile support, which only the Windows player has: its
// header is checked here (a placeable or plain Windows metafile, an enhanced metafile).
void CheckMetafileHeader(const TManifestFile& file, const std::string& ext) {
  if (std::string why = Unreadable(file.Path); !why.empty()) Refuse(file, why);
  const std::string head = FirstBytes(file.Path, 44);
  bool ok;
  if (UpperExtension(ext) == ".EMF") {
    ok = head.size() == 44 && head.compare(0, 4, std::string("\1\0\0\0", 4)) == 0 && head.compare(40, 4, " EMF") == 0;
  } else {
    ok = head.compare(0, 4, "\xD7\xCD\xC6\x9A") == 0 ||
         (head.size() >= 4 && (head[0] == 1 || head[0] == 2) && head[1] == 0 && head[2] == 9 && head[3] == 0);
  }
  if (!ok) Refuse(file, head.size() < 4 ? "truncated" : "not a Windows metafile");
}

std::string ExtensionOf(const TManifestFile& file) { return file.Path.extension().string(); }

// Extensions of sound files, which a picture entry cannot be.
constexpr std::string_view kSoundExtensions[] = {".mp3", ".wav", ".ogg", ".oga", ".opus", ".flac", ".m4a", ".aac",
                                                 ".wma", ".mid", ".midi", ".rmi", ".aif", ".aiff", ".au"};

template <class TList>
std::string Listed(const TList& extensions) {
  std::string text;
  for (std::string_view ext : extensions) {
    if (!text.empty()) text += ", ";
    for (char c : ext) text += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return text;
}

bool IsSoundExt(const std::string& ext) {
  for (std::string_view sound : kSoundExtensions)
    if (UpperExtension(ext) == UpperExtension(std::string(sound))) return true;
  return false;
}

std::string NoReaderFor(const std::string& ext) {
  return ext.size() < 2 ? std::string("no reader for a file without an extension (set Ext)")
                        : "no reader for \"" + ext + "\" files";
}

// What a picture entry may hold, for the message that refuses anything else.
std::string WhatPicturesTake() {
  return "[[pictures]] takes pictures (" + Listed(kPictureExtensions) + "), photos converted when the saver is built (" +
         Listed(kConvertedPhotoExtensions) + "), videos (" + Listed(kVideoExtensions) + ") and Flash movies (" +
         Listed(kFlashExtensions) + ")";
}

// A picture entry's file must be of a kind some part of the player shows.
void CheckItemKind(const TManifestFile& file, const std::string& ext) {
  if (IsPictureExtension(ext) || IsConvertedPhotoExt(ext) || IsVideoExt(ext) || IsFlashExt(ext)) return;
  if (IsSoundExt(ext)) Refuse(file, "\"" + ext + "\" is a sound: music goes in [[music]], enter sounds in [[sounds]]");
  Refuse(file, NoReaderFor(ext) + "; " + WhatPicturesTake());
}

// The logo, background and exit banner are read by their extensions.
void CheckSinglePictureKind(const TManifestFile& file, std::string_view key) {
  const std::string ext = ExtensionOf(file);
  if (IsPictureExtension(ext) || IsConvertedPhotoExt(ext)) return;
  Refuse(file, NoReaderFor(ext) + "; " + std::string(key) + " takes pictures (" + Listed(kPictureExtensions) +
                   ") and photos converted when the saver is built (" + Listed(kConvertedPhotoExtensions) + ")");
}

// Counts the bytes of the files as they are checked, for the progress line.
class TCheckedBytes {
 public:
  TCheckedBytes(const TManifest& manifest, const TCheckProgress& progress) : FProgress(progress) {
    for (const TManifestPicture& picture : manifest.Pictures) FTotal += SizeOf(picture.File);
    for (const TManifestMask& mask : manifest.Masks) FTotal += SizeOf(mask.File);
    for (const TManifestFile* file : {&manifest.Logo, &manifest.Background, &manifest.ExitBanner, &manifest.Preview,
                                      &manifest.Banner})
      FTotal += SizeOf(*file);
  }
  void Done(const TManifestFile& file) {
    FDone += SizeOf(file);
    if (FProgress) FProgress(FDone, FTotal);
  }

 private:
  static int64_t SizeOf(const TManifestFile& file) {
    std::error_code error;
    const auto size = file.Path.empty() ? 0 : std::filesystem::file_size(file.Path, error);
    return error ? 0 : int64_t(size);
  }
  const TCheckProgress& FProgress;
  int64_t FDone = 0, FTotal = 0;
};

// The containers the Windows player opens on the media control interface's "mpegvideo" device,
// with the name of their format.
constexpr std::pair<std::string_view, std::string_view> kDecodedVideos[] = {
    {".MP4", "MPEG-4"}, {".M4V", "MPEG-4"}, {".MOV", "QuickTime"}, {".MKV", "Matroska"}, {".WEBM", "WebM"}};

}  // namespace

std::vector<std::string> WindowsPlayerWarnings(const TManifest& manifest) {
  std::vector<std::string> warnings;
  for (const TManifestPicture& picture : manifest.Pictures)
    for (const auto& [ext, format] : kDecodedVideos)
      if (UpperExtension(picture.Entry.Ext) == ext)
        warnings.push_back(picture.File.Path.string() + ": the Windows player plays " + std::string(format) +
                           " videos through the media control interface's \"mpegvideo\" device, which needs "
                           "DirectShow decoders for " + std::string(format) + " and the video's codecs; on a "
                           "Windows without them the item is skipped");
  return warnings;
}

std::vector<std::string> CheckContent(const TManifest& manifest, const TCheckProgress& progress) {
  std::vector<std::string> warnings;
  TCheckedBytes checked(manifest, progress);
  for (const TManifestPicture& picture : manifest.Pictures) {
    const std::string& ext = picture.Entry.Ext;
    CheckItemKind(picture.File, ext);
    if (IsVideoExt(ext) || IsFlashExt(ext)) {
      CheckMediaHeader(picture.File, ext);
      checked.Done(picture.File);
      continue;
    }
    if (IsMetafileExt(ext)) {
      CheckMetafileHeader(picture.File, ext);
      warnings.push_back(picture.File.Path.string() + ": a metafile shows on the Windows player only; the Linux player skips it");
      checked.Done(picture.File);
      continue;
    }
    // A photo far larger than the screens it is for is decoded when it is reduced (build_staging.h).
    if (IsPictureExtension(ext) && !IsGifExt(ext) && !IsMetafileExt(ext) && Unreadable(picture.File.Path).empty()) {
      TPictureSize header;
      try {
        header = ReadPictureSizeAs(picture.File.Path.string(), ext);
      } catch (const TPictureError&) {
        // No header: decoding below says why.
      }
      const bool ownSize = picture.Entry.SizeMode == int32_t(TSizeMode::OwnSizeCentred) ||
                           picture.Entry.SizeMode == int32_t(TSizeMode::OwnSizeRandom);
      if (ReducedSize(header.Width, header.Height, ownSize)) {
        checked.Done(picture.File);
        continue;
      }
    }
    const TBitmap32 bitmap = Decode(picture.File, ext);
    const int32_t mode = picture.Entry.SizeMode == kSizeModeFromSetting ? int32_t(manifest.Fixed.Stretch)
                                                                         : picture.Entry.SizeMode;
    if (mode == int32_t(TSizeMode::Fit) && bitmap.Width() > 0 && bitmap.Height() > 0) {
      const double scale = std::min(double(kTypicalScreenW) / bitmap.Width(), double(kTypicalScreenH) / bitmap.Height());
      if (scale > kEnlargementWarning)
        warnings.push_back(picture.File.Path.string() + ": a " + std::to_string(bitmap.Width()) + " x " +
                           std::to_string(bitmap.Height()) + " picture is enlarged " +
                           std::to_string(int(std::floor(scale))) + " times to fit a " +
                           std::to_string(kTypicalScreenW) + " x " + std::to_string(kTypicalScreenH) +
                           " screen (size mode 0); size mode 4 shows it no larger than it is");
    }
    checked.Done(picture.File);
  }
  for (const TManifestMask& mask : manifest.Masks) {
    Decode(mask.File, mask.Entry.MaskFormat == 0 ? ".bmp" : mask.Entry.MaskFormat == 1 ? ".png" : ".gif");
    checked.Done(mask.File);
  }
  // The single pictures: the player reads the logo, background and exit banner by their file
  // extensions, the preview and the configuration banner as bitmaps.
  for (const auto& [file, key] : {std::pair{&manifest.Logo, "logo"}, std::pair{&manifest.Background, "background"},
                                   std::pair{&manifest.ExitBanner, "exit_banner"}})
    if (!file->Path.empty()) {
      CheckSinglePictureKind(*file, key);
      Decode(*file, ExtensionOf(*file));
      checked.Done(*file);
    }
  for (const TManifestFile* file : {&manifest.Preview, &manifest.Banner})
    if (!file->Path.empty()) {
      Decode(*file, ".bmp");
      checked.Done(*file);
    }
  if (manifest.Pictures.empty())
    warnings.push_back("the manifest has no [[pictures]]: the saver shows its background only");
  return warnings;
}

}  // namespace saver
