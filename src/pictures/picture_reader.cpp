#include "pictures/picture_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>

#include "pictures/codecs.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_decoders.h"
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

// One row per picture format: the extensions that choose it, how its header gives the size,
// how many pixels a byte of its file may stand for at most, and its decoder. The declared size is
// checked against the file's length before anything is allocated for the pixels; a format
// without a figure is checked elsewhere (GIF frames by the frame budget, which TGifAnimation
// keeps on its own too) or is drawn rather than decoded (metafiles).
struct TPictureFormat {
  const char* Name;
  std::array<std::string_view, 4> Extensions;  // lower case, without the dot; unused ones empty
  TPictureSize (*HeaderSize)(const std::string& path);
  uint64_t PixelsPerByte;  // 0: not checked here
  // What must hold of the file's bytes before its header is believed; null when nothing.
  void (*CheckBytes)(const std::string& path);
  TBitmap32 (*Decode)(const std::string& path, int32_t targetWidth, int32_t targetHeight, TPictureSize& fullSize);
};

// A decoder that always decodes at full size, the size it gives being the picture's.
template <TBitmap32 (*Load)(const std::string&)>
TBitmap32 AtFullSize(const std::string& path, int32_t, int32_t, TPictureSize& fullSize) {
  TBitmap32 picture = Load(path);
  fullSize = TPictureSize{picture.Width(), picture.Height()};
  return picture;
}

TBitmap32 GifFirstFrame(const std::string& path) { return TGifAnimation(path).Frame(0); }
void CheckPngBytes(const std::string& path) { CheckPngChunks(ReadPictureFile(path), path); }

// What the back end's decoders give (picture_decoders.h).
TPictureSize JpegSize(const std::string& path) { return PictureDecoders().ReadJpegSize(path); }
TBitmap32 Jpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight, TPictureSize& fullSize) {
  return PictureDecoders().LoadJpeg(path, targetWidth, targetHeight, fullSize);
}
TBitmap32 Png(const std::string& path) { return PictureDecoders().LoadPng(path); }
TPictureSize TiffSize(const std::string& path) { return PictureDecoders().ReadTiffSize(path); }
TBitmap32 Tiff(const std::string& path) { return PictureDecoders().LoadTiff(path); }
TBitmap32 Metafile(const std::string& path) { return PictureDecoders().LoadMetafile(path); }
// A metafile has no pixels to count: its size is what it is drawn at.
TPictureSize MetafileSize(const std::string& path) {
  const TBitmap32 picture = Metafile(path);
  return TPictureSize{picture.Width(), picture.Height()};
}

const TPictureFormat kPictureFormats[] = {
    {"bitmap", {"bmp", "rle", "dib"}, ReadBmpSize, kBmpPixelsPerByte, nullptr, AtFullSize<LoadBmp>},
    {"icon", {"ico"}, ReadIcoSize, kPngPixelsPerByte, nullptr, AtFullSize<LoadIco>},
    {"JPEG", {"jpg", "jpeg", "jpe", "jfif"}, JpegSize, kJpegPixelsPerByte, nullptr, Jpeg},
    // A decoder allocates a chunk's whole length for some chunks before it reads them.
    {"PNG", {"png"}, ReadPngSize, kPngPixelsPerByte, CheckPngBytes, AtFullSize<Png>},
    {"TIFF", {"tif", "tiff", "fax"}, TiffSize, kTiffPixelsPerByte, nullptr, AtFullSize<Tiff>},
    {"GIF", {"gif"}, ReadGifSize, 0, nullptr, AtFullSize<GifFirstFrame>},
    {"metafile", {"wmf", "emf"}, MetafileSize, 0, nullptr, AtFullSize<Metafile>},
};

// The row whose extensions hold the extension of `pathOrExt`; null when none does.
const TPictureFormat* FormatOf(const std::string& pathOrExt) {
  const std::string ext = LowerExtension(pathOrExt);
  for (const TPictureFormat& format : kPictureFormats)
    if (!ext.empty() && std::find(format.Extensions.begin(), format.Extensions.end(), ext) != format.Extensions.end())
      return &format;
  return nullptr;
}

// Why a file of this name or extension has no reader.
TPictureError NoReader(const std::string& pathOrExt) {
  const size_t dot = pathOrExt.find_last_of('.');
  const size_t slash = pathOrExt.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == pathOrExt.size())
    return TPictureError("no picture reader for a file without an extension");
  return TPictureError("no picture reader for \"" + pathOrExt.substr(dot) + "\" files");
}

// `pathOrExt` is the file's name, or the extension it is read by.
const TPictureFormat& ReaderFor(const TPictureFormat* format, const std::string& pathOrExt) {
  if (!format) throw NoReader(pathOrExt);
  return *format;
}

// Refuses a file too short for the size its header declares, before anything is allocated for it.
void CheckDeclaredSize(const std::string& path, const TPictureFormat& format) {
  if (format.PixelsPerByte == 0) return;
  if (format.CheckBytes) format.CheckBytes(path);
  TPictureSize declared;
  try {
    declared = format.HeaderSize(path);
  } catch (const TPictureError&) {
    return;  // no header to go by: the reader itself says what is wrong with the file
  }
  CheckPictureBudget(declared, PictureFileBytes(path), format.PixelsPerByte, path);
}

TBitmap32 Decode(const std::string& path, const std::string& ext, const TPictureFormat* row, int32_t targetWidth,
                 int32_t targetHeight, TPictureSize& fullSize) {
  const TPictureFormat& format = ReaderFor(row, ext);
  CheckDeclaredSize(path, format);
  return format.Decode(path, targetWidth, targetHeight, fullSize);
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
  return FormatOf("x." + e) != nullptr;
}

TBitmap32 LoadPicture(const std::string& path) {
  TPictureSize full;
  return LoadPictureForTarget(path, 0, 0, full);
}

TPictureSize ReadPictureSize(const std::string& path) { return ReaderFor(FormatOf(path), path).HeaderSize(path); }

TPictureSize ReadPictureSizeAs(const std::string& path, const std::string& ext) {
  const std::string dotted = ext.starts_with('.') ? ext : "." + ext;
  return ReaderFor(FormatOf("x" + dotted), dotted).HeaderSize(path);
}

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
