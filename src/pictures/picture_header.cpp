// What is known of a picture file before its pixels are decoded: its size in bytes, its first
// bytes, the sizes the GIF and PNG headers declare, and whether those bytes could fill the size.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pictures/codecs.h"
#include "text/byte_order.h"
#include "text/file_names.h"

namespace saver {

namespace {

// Checks what a picture file claims before memory is spent on its pixels. The PNG and GIF size
// readers take a few leading bytes through ReadPictureHead and check the signature before using
// the dimensions. CheckPictureBudget then weighs a declared size against the file's length, while
// CheckPngChunks walks a PNG already in memory. Failures leave as TPictureError. The pixel limit
// is the only shared state, an atomic that a scope object replaces for a while.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::atomic<uint64_t> gPictureLimit{kMaxPicturePixels};

}  // namespace

uint64_t PictureLimit() { return gPictureLimit.load(); }

// The limit is shared by all threads, and each scope restores the value it found, so scopes must
// end in the reverse order of their start.
TPictureLimitScope::TPictureLimitScope(uint64_t pixels) : FPrevious(gPictureLimit.exchange(pixels)) {}
TPictureLimitScope::~TPictureLimitScope() { gPictureLimit.store(FPrevious); }

std::string DescribePixelLimit(uint64_t limit) {
  std::string digits = std::to_string(limit), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  const uint64_t side = uint64_t(std::sqrt(double(limit)));
  return grouped + " pixels (" + std::to_string(side) + " x " + std::to_string(side) + ")";
}

TPictureError TooLargeError(std::string_view format, uint64_t width, uint64_t height, uint64_t limit) {
  return TPictureError(std::string(format) + " of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is too large: a picture may have at most " + DescribePixelLimit(limit));
}

void CheckPictureBudget(TPictureSize declared, uint64_t fileBytes, uint64_t pixelsPerByte,
                        const std::string& path) {
  if (declared.Width <= 0 || declared.Height <= 0) throw TPictureError("picture of no size: " + path);
  const uint64_t pixels = uint64_t(declared.Width) * uint64_t(declared.Height);
  // Pixels up to the free allowance need no backing. Dividing the excess instead of multiplying
  // the file length avoids overflow. At 8 pixels per byte, a 100-byte file passes with an excess
  // of 799 (99 < 100) and fails with 800. Above the allowance pixelsPerByte must not be 0.
  if (pixels > kFreePicturePixels && (pixels - kFreePicturePixels) / pixelsPerByte >= fileBytes)
    throw TPictureError("picture data too short for its size (" + std::to_string(declared.Width) + " x " +
                        std::to_string(declared.Height) + "): " + path);
}

uint64_t PictureFileBytes(const std::string& path) {
  std::error_code error;
  const uint64_t bytes = std::filesystem::file_size(PathFromUtf8(path), error);
  if (error) throw TPictureError("cannot read " + path);
  return bytes;
}

std::vector<uint8_t> ReadPictureHead(const std::string& path, size_t count) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) throw TPictureError("cannot open " + path);
  std::vector<uint8_t> head(count);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(count));
  if (in.bad()) throw TPictureError("cannot read " + path);
  // A file shorter than count is no error here: the result shrinks to the bytes read, so callers
  // must check its size before indexing.
  head.resize(size_t(in.gcount()));
  return head;
}

TPictureSize ReadPngSize(const std::string& path) {
  // The signature, then the header chunk: its length and type, the width and the height.
  const std::vector<uint8_t> head = ReadPictureHead(path, 24);
  if (head.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), head.begin()) ||
      std::memcmp(&head[12], "IHDR", 4) != 0)
    throw TPictureError("not a PNG file: " + path);
  const uint32_t width = ReadBe32(&head[16]), height = ReadBe32(&head[20]);
  // Larger values would turn negative in the int32_t fields of TPictureSize.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    throw TPictureError("PNG of no size: " + path);
  return TPictureSize{int32_t(width), int32_t(height)};
}

// Data without the PNG signature returns without an error, leaving the verdict to the decoder.
void CheckPngChunks(std::span<const uint8_t> png, const std::string& what) {
  if (png.size() < 8 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin())) return;
  size_t at = 8;
  // Each chunk: its data length, its type, the data and a checksum.
  while (png.size() - at >= 8) {
    const uint64_t length = ReadBe32(&png[at]);
    // The 12 bytes are length, type and checksum. The 64-bit sum cannot wrap for a length near 4
    // GiB, and passing this test keeps at within the data, so the loop's subtraction cannot wrap
    // either.
    if (length + 12 > png.size() - at)
      throw TPictureError("PNG data truncated: a chunk of " + std::to_string(length) +
                          " bytes reaches past the end: " + what);
    // Bytes after the end chunk are not examined.
    if (std::memcmp(&png[at + 4], "IEND", 4) == 0) return;
    at += size_t(length) + 12;
  }
}

TPictureSize ReadGifSize(const std::string& path) {
  // The signature and version, then the logical screen's width and height.
  const std::vector<uint8_t> head = ReadPictureHead(path, 10);
  if (head.size() < 10 || std::memcmp(head.data(), "GIF", 3) != 0) throw TPictureError("not a GIF file: " + path);
  const TPictureSize size{ReadLe16(&head[6]), ReadLe16(&head[8])};
  if (size.Width == 0 || size.Height == 0) throw TPictureError("GIF screen of no size: " + path);
  return size;
}

}  // namespace saver
