#include "pictures/picture_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>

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

TFormat FormatOf(const std::string& pathOrExt) {
  std::string ext = LowerExtension(pathOrExt);
  if (ext == "bmp" || ext == "rle" || ext == "dib") return TFormat::Bmp;
  if (ext == "ico") return TFormat::Ico;
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return TFormat::Jpeg;
  if (ext == "png") return TFormat::Png;
  if (ext == "tif" || ext == "tiff" || ext == "fax") return TFormat::Tiff;
  if (ext == "gif") return TFormat::Gif;
  if (ext == "wmf" || ext == "emf") return TFormat::Metafile;
  return TFormat::Unknown;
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
  throw TPictureError("no picture reader for " + path);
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

namespace {

TBitmap32 Decode(const std::string& path, TFormat format, int32_t targetWidth, int32_t targetHeight,
                 TPictureSize& fullSize) {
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
      throw TPictureError("no picture reader for " + path);
  }
  fullSize = TPictureSize{result.Width(), result.Height()};
  return result;
}

}  // namespace

TBitmap32 LoadPictureForTarget(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                               TPictureSize& fullSize) {
  return Decode(path, FormatOf(path), targetWidth, targetHeight, fullSize);
}

TBitmap32 LoadPictureAs(const std::string& path, const std::string& ext) {
  TPictureSize full;
  return Decode(path, FormatOf("x." + (ext.starts_with('.') ? ext.substr(1) : ext)), 0, 0, full);
}

}  // namespace saver
