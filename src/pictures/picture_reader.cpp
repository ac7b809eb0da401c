#include "pictures/picture_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "pictures/codecs.h"
#include "pictures/gif_animation.h"
#include "text/file_names.h"

namespace saver {

namespace {

std::string LowerExtension(const std::string& pathOrExt) {
  size_t dot = pathOrExt.find_last_of('.');
  size_t slash = pathOrExt.find_last_of("/\\");
  std::string ext = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                        ? pathOrExt
                        : pathOrExt.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

enum class TFormat { Unknown, Bmp, Ico, Jpeg, Png, Tiff, Gif, Metafile };

// The readers by extension, in the order of kPictureExtensions.
constexpr TFormat kFormats[] = {TFormat::Jpeg, TFormat::Jpeg, TFormat::Jpeg, TFormat::Jpeg, TFormat::Png,
                                TFormat::Gif,  TFormat::Bmp,  TFormat::Bmp,  TFormat::Bmp,  TFormat::Ico,
                                TFormat::Tiff, TFormat::Tiff, TFormat::Tiff, TFormat::Metafile, TFormat::Metafile};
static_assert(std::size(kFormats) == kPictureExtensions.size());

TFormat FormatOf(const std::string& pathOrExt) {
  const std::string ext = "." + LowerExtension(pathOrExt);
  for (size_t i = 0; i < kPictureExtensions.size(); ++i)
    if (ext == kPictureExtensions[i]) return kFormats[i];
  return TFormat::Unknown;
}

// Why a file of this name or extension has no reader.
TPictureError NoReader(const std::string& pathOrExt) {
  const size_t dot = pathOrExt.find_last_of('.');
  const size_t slash = pathOrExt.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == pathOrExt.size())
    return TPictureError("no picture reader for a file without an extension");
  return TPictureError("no picture reader for \"" + pathOrExt.substr(dot) + "\" files");
}

TBitmap32 GifFirstFrame(const std::string& path) {
  TGifAnimation gif(path);
  return gif.Frame(0);
}

}  // namespace

std::vector<uint8_t> ReadPictureFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary | std::ios::ate);
  if (!in) throw TPictureError("cannot open " + path);
  const std::streamoff size = in.tellg();
  if (size < 0) throw TPictureError("cannot read " + path);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw TPictureError("cannot read " + path);
  return bytes;
}

bool IsPictureExtension(const std::string& ext) {
  std::string e = ext;
  if (!e.empty() && e[0] == '.') e = e.substr(1);
  return FormatOf("x." + e) != TFormat::Unknown;
}

TBitmap32 LoadPicture(const std::string& path) {
  TPictureSize full;
  return LoadPictureForTarget(path, 0, 0, full);
}

namespace {

TPictureSize HeaderSize(const std::string& path, TFormat format) {
  switch (format) {
    case TFormat::Bmp:
      return ReadBmpSize(path);
    case TFormat::Ico:
      return ReadIcoSize(path);
    case TFormat::Jpeg:
      return ReadJpegSize(path);
    case TFormat::Png:
      return ReadPngSize(path);
    case TFormat::Tiff:
      return ReadTiffSize(path);
    case TFormat::Gif:
      return ReadGifSize(path);
    case TFormat::Metafile: {
      TBitmap32 b = LoadMetafile(path);
      return TPictureSize{b.Width(), b.Height()};
    }
    case TFormat::Unknown:
      break;
  }
  throw NoReader(path);
}

// Refuses a file too short for the size its header declares, before anything is allocated for
// it. Animated GIFs are checked by TGifAnimation, which is also used on its own; metafiles are
// drawn, not decoded.
void CheckDeclaredSize(const std::string& path, TFormat format) {
  uint64_t pixelsPerByte = 0;
  switch (format) {
    case TFormat::Bmp:
      pixelsPerByte = kBmpPixelsPerByte;
      break;
    case TFormat::Ico:
    case TFormat::Png:
      pixelsPerByte = kPngPixelsPerByte;
      break;
    case TFormat::Jpeg:
      pixelsPerByte = kJpegPixelsPerByte;
      break;
    case TFormat::Tiff:
      pixelsPerByte = kTiffPixelsPerByte;
      break;
    case TFormat::Gif:
    case TFormat::Metafile:
    case TFormat::Unknown:
      return;
  }
  // A decoder allocates a chunk's whole length for some chunks before it reads them.
  if (format == TFormat::Png) CheckPngChunks(ReadPictureFile(path), path);
  TPictureSize declared;
  try {
    declared = HeaderSize(path, format);
  } catch (const TPictureError&) {
    return;  // no header to go by: the reader itself says what is wrong with the file
  }
  CheckPictureBudget(declared, PictureFileBytes(path), pixelsPerByte, path);
}

}  // namespace

TPictureSize ReadPictureSize(const std::string& path) { return HeaderSize(path, FormatOf(path)); }

TPictureSize ReadPictureSizeAs(const std::string& path, const std::string& ext) {
  return HeaderSize(path, FormatOf("x." + (ext.starts_with('.') ? ext.substr(1) : ext)));
}

namespace {

// `ext` is the file's name, or the extension it is read by.
TBitmap32 Decode(const std::string& path, const std::string& ext, TFormat format, int32_t targetWidth,
                 int32_t targetHeight, TPictureSize& fullSize) {
  CheckDeclaredSize(path, format);
  TBitmap32 result;
  switch (format) {
    case TFormat::Jpeg:
      return LoadJpeg(path, targetWidth, targetHeight, fullSize);
    case TFormat::Png:
      result = LoadPngPicture(path);
      break;
    case TFormat::Gif:
      result = GifFirstFrame(path);
      break;
    case TFormat::Bmp:
      result = LoadBmp(path);
      break;
    case TFormat::Ico:
      result = LoadIco(path);
      break;
    case TFormat::Tiff:
      result = LoadTiff(path);
      break;
    case TFormat::Metafile:
      result = LoadMetafile(path);
      break;
    case TFormat::Unknown:
      throw NoReader(ext);
  }
  fullSize = TPictureSize{result.Width(), result.Height()};
  return result;
}

}  // namespace

TBitmap32 LoadPictureForTarget(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                               TPictureSize& fullSize) {
  return Decode(path, path, FormatOf(path), targetWidth, targetHeight, fullSize);
}

TBitmap32 LoadPictureAs(const std::string& path, const std::string& ext) {
  TPictureSize full;
  const std::string dotted = ext.starts_with('.') ? ext : "." + ext;
  return Decode(path, dotted, FormatOf("x" + dotted), 0, 0, full);
}

}  // namespace saver
