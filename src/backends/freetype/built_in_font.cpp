#include "backends/freetype/built_in_font.h"

#include <zlib.h>

#include <stdexcept>

namespace saver {

// Made at build time from the font file (cmake/built_in_font.cmake): a gzip stream.
extern const unsigned char kBuiltInFontGz[];
extern const std::size_t kBuiltInFontGzSize;

std::vector<uint8_t> BuiltInFontFile() {
  // gzip ends with the input's size (modulo 2^32; the font is far smaller).
  if (kBuiltInFontGzSize < 18) throw std::runtime_error("the built-in font is damaged");
  const unsigned char* tail = kBuiltInFontGz + kBuiltInFontGzSize - 4;
  const uint32_t size = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 | uint32_t(tail[3]) << 24;
  std::vector<uint8_t> file(size);
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("the built-in font cannot be inflated");
  stream.next_in = const_cast<unsigned char*>(kBuiltInFontGz);
  stream.avail_in = uInt(kBuiltInFontGzSize);
  stream.next_out = file.data();
  stream.avail_out = uInt(file.size());
  const int status = inflate(&stream, Z_FINISH);
  const bool whole = status == Z_STREAM_END && stream.total_out == file.size();
  inflateEnd(&stream);
  if (!whole) throw std::runtime_error("the built-in font is damaged");
  return file;
}

}  // namespace saver
