// TIFF pictures (tif, tiff, fax) through libtiff's RGBA interface: the first directory, any
// photometric interpretation, compression and layout the library can turn into RGBA. The
// library's messages go to handlers of this file that drop them: the player has no console, and a
// damaged file is reported by the exception alone.
#include "backends/codecs/library_decoders.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <memory>

#include "pictures/codecs.h"

namespace saver::codecs {

namespace {

int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* tif) const {
    if (tif) TIFFClose(tif);
  }
};

struct TOptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The file opened quietly, its first directory read, with the library's allocations capped.
std::unique_ptr<TIFF, TTiffCloser> OpenTiff(const std::string& path) {
  std::unique_ptr<TIFFOpenOptions, TOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) throw TPictureError("TIFF reader unavailable");
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), IgnoreMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreMessage, nullptr);
  // No single allocation of the library may exceed what the largest accepted picture needs.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(PictureLimit() * 4));
  std::unique_ptr<TIFF, TTiffCloser> tif(TIFFOpenExt(path.c_str(), "r", options.get()));
  if (!tif) throw TPictureError("not a readable TIFF file: " + path);
  return tif;
}

TPictureSize SizeOf(TIFF* tif, const std::string& path) {
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    throw TPictureError("TIFF file without a size: " + path);
  return TPictureSize{int32_t(width), int32_t(height)};
}

}  // namespace

TPictureSize ReadTiffSize(const std::string& path) { return SizeOf(OpenTiff(path).get(), path); }

TBitmap32 LoadTiff(const std::string& path) {
  std::unique_ptr<TIFF, TTiffCloser> tif = OpenTiff(path);
  const TPictureSize size = SizeOf(tif.get(), path);
  const uint32_t width = uint32_t(size.Width), height = uint32_t(size.Height);
  if (uint64_t(width) * height > PictureLimit()) throw TooLargeError("TIFF", width, height, PictureLimit());
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), message))
    throw TPictureError("TIFF picture cannot be converted: " + path + ": " + message);

  TBitmap32 result{int32_t(width), int32_t(height)};
  auto* raster = reinterpret_cast<uint32_t*>(result.Bits());
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster, ORIENTATION_TOPLEFT, 1))
    throw TPictureError("TIFF picture cannot be decoded: " + path);

  // libtiff gives R, G, B, A bytes with the colour multiplied by alpha; TBitmap32 keeps B, G, R,
  // A with the colour as it is.
  const size_t count = size_t(width) * height;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = raster[i];
    raster[i] = UnpremultipliedColor32(TIFFGetR(v), TIFFGetG(v), TIFFGetB(v), TIFFGetA(v));
  }
  return result;
}

}  // namespace saver::codecs
