/*
 * Builds the whole bitmap file in memory, headers first and then the pixel rows, and writes it in
 * one go, so the only failure to clean up after is that of the write.
 */
#include "pictures/bmp_file.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "text/file_names.h"

namespace saver {
namespace {

// Low byte first, as the format requires, whatever the machine's own byte order.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void SaveBmp(const TBitmap32& bitmap, const std::string& path) {
  const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
  // A width of 5 needs 15 bytes, rounded up to 16, so the loop below adds one zero.
  const uint32_t stride = (w * 3 + 3) & ~3u;  // rows are padded to four bytes
  const uint32_t headers = 14 + 40;
  std::vector<uint8_t> out;
  out.reserve(headers + size_t(stride) * h);
  out.push_back('B');
  out.push_back('M');
  Put32(out, headers + stride * h);
  Put32(out, 0);
  Put32(out, headers);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, w);
  Put32(out, h);  // positive: bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, stride * h);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // Tests before decrementing, so the unsigned counter runs from h - 1 to 0 and a height of 0
  // writes no rows.
  for (uint32_t row = h; row-- > 0;) {
    const TColor32* line = bitmap.ScanLine(int32_t(row));
    for (uint32_t x = 0; x < w; ++x) {
      out.push_back(uint8_t(line[x]));        // blue
      out.push_back(uint8_t(line[x] >> 8));   // green
      out.push_back(uint8_t(line[x] >> 16));  // red
    }
    for (uint32_t pad = w * 3; pad < stride; ++pad) out.push_back(0);
  }
  std::ofstream file(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  // The flush brings out errors still held in the buffer; closing first lets Windows delete the
  // file.
  if (!file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size())) || !file.flush()) {
    file.close();
    RemoveFileQuietly(path);
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace saver
