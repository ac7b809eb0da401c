#pragma once
// What the picture readers share: the limits every decoder keeps, the header readers and our own
// bitmap and icon readers, and the rules that make every platform's decoders give the same
// pixels. The decoders that rest on a platform's libraries come from picture_decoders.h. Each
// reader throws TPictureError on any failure.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "draw/bitmap32.h"
#include "pictures/picture_reader.h"

namespace saver {

// No reader of the player makes a bitmap of more pixels than this (67,108,864, as many as 8192 x
// 8192; 256 MiB of 32-bit pixels): twice the largest screens made (7680 x 4320), and room for
// most photos shown at their own size. A header that asks for more is refused rather than allowed
// to exhaust memory. A JPEG may declare more when it is decoded reduced to fit a screen; saverkit
// reduces larger photos when it builds a saver.
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 26;
// A JPEG reduced in the decoder may declare this many (268,435,456, as many as 16384 x 16384).
inline constexpr uint64_t kMaxJpegPixels = uint64_t(1) << 28;

// The most pixels a reader decodes at full size in this program: kMaxPicturePixels, unless a
// TPictureLimitScope has raised it (saverkit decodes photos up to kMaxJpegPixels to reduce them).
uint64_t PictureLimit();
class TPictureLimitScope {
 public:
  explicit TPictureLimitScope(uint64_t pixels);
  ~TPictureLimitScope();
  TPictureLimitScope(const TPictureLimitScope&) = delete;
  TPictureLimitScope& operator=(const TPictureLimitScope&) = delete;

 private:
  uint64_t FPrevious;
};

// A picture refused for its size, saying so with the limit: "JPEG of 12000 x 8000 pixels is
// too large: a picture may have at most 67,108,864 pixels (8192 x 8192)".
TPictureError TooLargeError(std::string_view format, uint64_t width, uint64_t height, uint64_t limit);
// The limit as the messages and documents give it: "67,108,864 pixels (8192 x 8192)".
std::string DescribePixelLimit(uint64_t limit);

// The most pixels one byte of a file can stand for in each format, at its best compression and
// with room to spare. A picture declaring more than its file's bytes could fill is damaged: a few
// bytes must not make a reader allocate and walk a screenful of memory.
//   BMP (RLE): a 2-byte run covers at most 255 pixels; 64 times that leaves room for the lines
//     and gaps that escape codes skip.
//   PNG and icons: deflate expands at most about 1032 times, and a pixel needs at least one bit.
//   GIF: past the first codes an LZW code of 12 bits stands for at most 4096 pixels (2731 a
//     byte), and the logical screen may be somewhat larger than the frames.
//   JPEG: a Huffman-coded 8 x 8 block takes at least one bit per scan (512 pixels a byte).
//   TIFF: fax compression codes an unchanged 1-bit line in one bit.
inline constexpr uint64_t kBmpPixelsPerByte = 8192;
inline constexpr uint64_t kPngPixelsPerByte = 8256;
inline constexpr uint64_t kGifPixelsPerByte = 4096;
inline constexpr uint64_t kJpegPixelsPerByte = 4096;
inline constexpr uint64_t kTiffPixelsPerByte = 32768;
// Every picture may have this many pixels whatever its size in bytes.
inline constexpr uint64_t kFreePicturePixels = uint64_t(1) << 16;

// Throws TPictureError for an empty picture or one declaring more pixels than `fileBytes` can
// fill at `pixelsPerByte`.
void CheckPictureBudget(TPictureSize declared, uint64_t fileBytes, uint64_t pixelsPerByte,
                        const std::string& path);

// The frames of a GIF file together may hold no more pixels than its bytes can code: each frame
// takes its pixels from the budget before its indices are allocated.
class TGifFrameBudget {
 public:
  TGifFrameBudget(uint64_t fileBytes, const std::string& path)
      : FLeft(kFreePicturePixels + fileBytes * kGifPixelsPerByte), FPath(path) {}
  // Throws TPictureError when the frame does not fit what is left.
  void Take(uint64_t pixels) {
    if (pixels > FLeft) throw TPictureError("GIF data too short for its frames: " + FPath);
    FLeft -= pixels;
  }

 private:
  uint64_t FLeft;
  std::string FPath;
};

// The whole file; TPictureError when it cannot be read.
std::vector<uint8_t> ReadPictureFile(const std::string& path);
// The file's first `count` bytes (fewer when it is shorter); TPictureError when it cannot be read.
std::vector<uint8_t> ReadPictureHead(const std::string& path, size_t count);
// The file's size in bytes; TPictureError when it cannot be read.
uint64_t PictureFileBytes(const std::string& path);

// Walks a PNG's chunks (signature first) up to its end chunk: TPictureError, saying "truncated",
// when a chunk's length reaches past the bytes at hand, before a decoder allocates for it.
void CheckPngChunks(std::span<const uint8_t> png, const std::string& what);

// Sizes from the headers alone, without decoding or allocating for the pixels. Each throws
// TPictureError when there is no header to read.
TPictureSize ReadBmpSize(const std::string& path);
TPictureSize ReadIcoSize(const std::string& path);  // the image LoadIco shows
TPictureSize ReadPngSize(const std::string& path);
TPictureSize ReadGifSize(const std::string& path);  // the logical screen

// The rules every platform's JPEG reader keeps, so that all decode to the same sizes and colours.
// The largest reduction n (1, 2, 4 or 8) that still leaves the picture at least as wide and as
// high as the target. Covering both sides, not only the fitted one, keeps a picture stretched to
// the target from being enlarged again on its other axis.
inline int JpegScaleDenominator(int32_t w, int32_t h, int32_t targetW, int32_t targetH) {
  if (targetW <= 0 || targetH <= 0 || w <= 0 || h <= 0) return 1;
  const double cover = std::max(double(targetW) / w, double(targetH) / h);
  int denom = 1;
  while (denom < 8 && cover * (denom * 2) <= 1.0) denom *= 2;
  return denom;
}
// Ink amounts to screen colour, the amounts as Adobe's writers (the only common source of CMYK
// JPEGs) store them: inverted, so 255 is no ink.
constexpr TColor32 InvertedCmykToColor32(uint32_t c, uint32_t m, uint32_t y, uint32_t k) {
  return Color32(uint8_t((c * k + 127) / 255), uint8_t((m * k + 127) / 255), uint8_t((y * k + 127) / 255));
}
TBitmap32 LoadBmp(const std::string& path);
TBitmap32 LoadIco(const std::string& path);
// The rule every platform's TIFF reader keeps for translucent pixels: colour stored multiplied
// by alpha becomes the colour itself, rounded to nearest and at most 255; no alpha, no colour.
constexpr TColor32 UnpremultipliedColor32(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 255) return Color32(uint8_t(r), uint8_t(g), uint8_t(b));
  if (a == 0) return Color32(0, 0, 0, 0);
  const auto channel = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
  return Color32(channel(r), channel(g), channel(b), uint8_t(a));
}

// A device-independent bitmap: its header starts at `headerPos` of `data`, followed by the colour
// masks and the palette. `pixelPos` is where the pixels start (a file header's offset); without it
// they follow the palette. Nothing outside `data` is read.
enum class TDibKind {
  Bitmap,  // a bitmap file's DIB
  Icon,    // an icon's image: double height, colour pixels then the 1-bit AND mask
};
TBitmap32 DecodeDib(std::span<const uint8_t> data, size_t headerPos, std::optional<size_t> pixelPos,
                    TDibKind kind);
// The size DecodeDib would give, from the header alone.
TPictureSize DibSize(std::span<const uint8_t> data, size_t headerPos, TDibKind kind);

}  // namespace saver
