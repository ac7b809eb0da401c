// PNG pictures through libpng's simplified API, which turns every colour type, depth and
// transparency chunk into the 8-bit BGRA layout of TBitmap32 and reports damage by its result.
#include "backends/codecs/library_decoders.h"

#include <png.h>

#include "backends/codecs/png_file.h"
#include "pictures/codecs.h"

namespace saver::codecs {

namespace {

struct TPngImage {
  png_image Image{};
  TPngImage() { Image.version = PNG_IMAGE_VERSION; }
  ~TPngImage() { png_image_free(&Image); }
};

}  // namespace

TBitmap32 LoadPngPicture(const std::string& path) {
  try {
    return LoadPng(path);
  } catch (const std::exception& e) {
    throw TPictureError(e.what());
  }
}

TBitmap32 DecodePng(std::span<const uint8_t> data) {
  CheckPngChunks(data, "PNG image");
  TPngImage png;
  if (!png_image_begin_read_from_memory(&png.Image, data.data(), data.size()))
    throw TPictureError(std::string("not a readable PNG image: ") + png.Image.message);
  const uint64_t pixels = uint64_t(png.Image.width) * png.Image.height;
  if (pixels == 0) throw TPictureError("PNG image of no size");
  if (pixels > PictureLimit() || png.Image.width > 0x7FFFFFFFu)
    throw TooLargeError("PNG image", png.Image.width, png.Image.height, PictureLimit());
  CheckPictureBudget(TPictureSize{int32_t(png.Image.width), int32_t(png.Image.height)}, data.size(),
                     kPngPixelsPerByte, "PNG image");
  png.Image.format = PNG_FORMAT_BGRA;
  TBitmap32 bitmap(int32_t(png.Image.width), int32_t(png.Image.height));
  if (!png_image_finish_read(&png.Image, nullptr, bitmap.Bits(), int32_t(png.Image.width) * 4, nullptr))
    throw TPictureError(std::string("corrupt PNG image: ") + png.Image.message);
  return bitmap;
}

}  // namespace saver::codecs
