// PNG reading and writing through libpng's simplified API, which converts every colour type,
// bit depth, palette and transparency chunk to the one 8-bit BGRA layout of TBitmap32.
#include <png.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

#include "backends/codecs/png_file.h"
#include "pictures/codecs.h"

namespace saver {

namespace {

struct TPngImage {
  png_image Image{};
  TPngImage() {
    Image.version = PNG_IMAGE_VERSION;
  }
  ~TPngImage() { png_image_free(&Image); }
};

struct TFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

TBitmap32 LoadPng(const std::string& path) {
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot open PNG file: " + path);
  TPngImage png;
  if (!png_image_begin_read_from_stdio(&png.Image, file.get()))
    throw std::runtime_error("not a readable PNG file: " + path + ": " + png.Image.message);
  const uint64_t pixels = uint64_t(png.Image.width) * uint64_t(png.Image.height);
  // A hostile header must not ask for an absurd allocation.
  if (png.Image.width == 0 || png.Image.height == 0) throw std::runtime_error("PNG file of no size: " + path);
  if (pixels > PictureLimit() || png.Image.width > uint32_t(std::numeric_limits<int32_t>::max() / 4))
    throw TooLargeError("PNG", png.Image.width, png.Image.height, PictureLimit());
  png.Image.format = PNG_FORMAT_BGRA;
  TBitmap32 bitmap(int32_t(png.Image.width), int32_t(png.Image.height));
  if (!png_image_finish_read(&png.Image, nullptr, bitmap.Bits(), int32_t(png.Image.width) * 4, nullptr))
    throw std::runtime_error("corrupt PNG file: " + path + ": " + png.Image.message);
  return bitmap;
}

void SavePng(const TBitmap32& bitmap, const std::string& path) {
  if (bitmap.Empty()) throw std::runtime_error("cannot save an empty bitmap as PNG: " + path);
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot create PNG file: " + path);
  TPngImage png;
  png.Image.width = uint32_t(bitmap.Width());
  png.Image.height = uint32_t(bitmap.Height());
  png.Image.format = PNG_FORMAT_BGRA;
  if (!png_image_write_to_stdio(&png.Image, file.get(), 0, bitmap.Bits(), bitmap.Width() * 4, nullptr))
    throw std::runtime_error("cannot write PNG file: " + path + ": " + png.Image.message);
  // A full disk shows only when the buffered tail is flushed.
  std::FILE* raw = file.release();
  if (std::fflush(raw) != 0 || std::ferror(raw)) {
    std::fclose(raw);
    std::remove(path.c_str());
    throw std::runtime_error("cannot write PNG file: " + path);
  }
  if (std::fclose(raw) != 0) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write PNG file: " + path);
  }
}

}  // namespace saver
