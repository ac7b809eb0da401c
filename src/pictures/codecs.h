#pragma once
// The single-format readers behind LoadPicture. Each throws TPictureError on any failure. The
// library-backed ones (JPEG, PNG, TIFF, and DecodeGif of gif_data.h) are what a platform provides:
// here through libjpeg-turbo, libpng, libtiff and giflib; the bitmap and icon readers are our own
// and the same everywhere.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "pictures/picture_reader.h"

namespace saver {

// No reader makes a bitmap of more pixels than this (1 GiB of 32-bit pixels): a header that asks
// for more is treated as damaged rather than allowed to exhaust memory.
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 28;

// The whole file; TPictureError when it cannot be read.
std::vector<uint8_t> ReadPictureFile(const std::string& path);

// JPEG through libjpeg-turbo. With a target size (both above 0) the decoder scales by 1/2, 1/4 or
// 1/8 in the DCT when the picture will be shrunk at least that much to fit the target.
TBitmap32 LoadJpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                   TPictureSize& fullSize);
TPictureSize ReadJpegSize(const std::string& path);
TBitmap32 LoadPngPicture(const std::string& path);
// A PNG held in memory (an icon's image).
TBitmap32 DecodePng(std::span<const uint8_t> data);
TBitmap32 LoadBmp(const std::string& path);
TBitmap32 LoadIco(const std::string& path);
TBitmap32 LoadTiff(const std::string& path);

// A device-independent bitmap: its header starts at `headerPos` of `data`, followed by the colour
// masks and the palette. `pixelPos` is where the pixels start (a file header's offset); without it
// they follow the palette. Nothing outside `data` is read.
enum class TDibKind {
  Bitmap,  // a bitmap file's DIB
  Icon,    // an icon's image: double height, colour pixels then the 1-bit AND mask
};
TBitmap32 DecodeDib(std::span<const uint8_t> data, size_t headerPos, std::optional<size_t> pixelPos,
                    TDibKind kind);

}  // namespace saver
