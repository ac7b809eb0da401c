// Windows bitmaps (bmp, rle, dib) and the DIBs inside icons: the OS/2 core header and the Windows
// headers up to V5; 1, 2, 4 and 8-bit palettes, 16 and 32-bit pixels with or without colour masks,
// 24-bit pixels, RLE8 and RLE4. Every size and offset is checked against the bytes at hand before
// it is used, so a damaged file can only be rejected.
#include <algorithm>
#include <bit>
#include <vector>

#include "pictures/codecs.h"
#include "text/byte_order.h"

namespace saver {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// The OS/2 2.x header: the first 40 bytes as Windows has them, but compressions 3 and 4 mean
// Huffman 1D and RLE24 there.
constexpr uint32_t kOs2HeaderSize = 64;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

[[noreturn]] void Fail(const char* why) { throw TPictureError(std::string("bitmap: ") + why); }

// One colour channel of a masked pixel, widened to 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;  // the mask shifted down

  explicit TChannel(uint32_t mask) : Mask(mask) {
    if (mask) {
      Shift = std::countr_zero(mask);
      Max = mask >> Shift;
    }
  }
  uint8_t Get(uint32_t pixel) const {
    if (!Max) return 0;
    uint64_t v = (pixel & Mask) >> Shift;
    return uint8_t((v * 255 + Max / 2) / Max);
  }
};

struct TDibHeader {
  uint32_t HeaderSize = 0;
  int64_t Width = 0;
  int64_t Height = 0;  // without sign
  bool TopDown = false;
  uint32_t BitCount = 0;
  uint32_t Compression = kBiRgb;
  uint32_t ImageSize = 0;
  uint32_t ColorsUsed = 0;
  uint32_t Masks[4] = {};  // red, green, blue, alpha
  size_t PaletteEntrySize = 4;
  size_t AfterHeader = 0;  // where the masks of a 40-byte header, or the palette, begin
};

TDibHeader ReadHeader(std::span<const uint8_t> data, size_t pos) {
  TDibHeader h;
  if (data.size() < pos || data.size() - pos < 4) Fail("truncated header");
  h.HeaderSize = ReadLe32(&data[pos]);
  if (h.HeaderSize < kCoreHeaderSize || (h.HeaderSize > kCoreHeaderSize && h.HeaderSize < 16) ||
      h.HeaderSize > 1024)
    Fail("unknown header");
  if (data.size() - pos < h.HeaderSize) Fail("truncated header");
  const uint8_t* p = &data[pos];
  h.AfterHeader = pos + h.HeaderSize;
  if (h.HeaderSize == kCoreHeaderSize) {
    h.Width = ReadLe16(p + 4);
    h.Height = ReadLe16(p + 6);
    h.BitCount = ReadLe16(p + 10);
    h.PaletteEntrySize = 3;
    return h;
  }
  // Fields of a shortened OS/2 2.x header that are absent read as 0.
  uint8_t full[kInfoHeaderSize + 16] = {};
  std::copy_n(p, std::min<size_t>(h.HeaderSize, sizeof full), full);
  h.Width = int32_t(ReadLe32(full + 4));
  int32_t height = int32_t(ReadLe32(full + 8));
  h.TopDown = height < 0;
  h.Height = height < 0 ? -int64_t(height) : int64_t(height);
  h.BitCount = ReadLe16(full + 14);
  h.Compression = ReadLe32(full + 16);
  h.ImageSize = ReadLe32(full + 20);
  h.ColorsUsed = ReadLe32(full + 32);
  if (h.HeaderSize == kOs2HeaderSize && (h.Compression == 3 || h.Compression == 4))
    Fail("OS/2 Huffman and RLE24 compression are not supported");
  if (h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields) {
    const size_t maskCount = h.Compression == kBiAlphaBitfields ? 4 : 3;
    if (h.HeaderSize >= kInfoHeaderSize + 4 * maskCount) {
      for (size_t i = 0; i < maskCount; ++i) h.Masks[i] = ReadLe32(full + kInfoHeaderSize + 4 * i);
    } else {
      // A plain 40-byte header is followed by its masks.
      if (data.size() - h.AfterHeader < 4 * maskCount) Fail("truncated colour masks");
      for (size_t i = 0; i < maskCount; ++i) h.Masks[i] = ReadLe32(&data[h.AfterHeader + 4 * i]);
      h.AfterHeader += 4 * maskCount;
    }
    // The V3 and later headers carry an alpha mask of their own.
    if (h.Compression == kBiBitfields && h.HeaderSize >= kInfoHeaderSize + 16)
      h.Masks[3] = ReadLe32(full + kInfoHeaderSize + 12);
  }
  return h;
}

size_t RowStride(int64_t width, uint32_t bitCount) {
  return size_t(((uint64_t(width) * bitCount + 31) / 32) * 4);
}

// Walks the RLE stream, writing palette colours; pixels it skips stay transparent black.
void DecodeRle(std::span<const uint8_t> stream, bool rle4, const std::vector<TColor32>& palette,
               const TDibHeader& h, TBitmap32& out) {
  const int64_t w = h.Width, hgt = h.Height;
  auto colour = [&](uint32_t index) { return index < palette.size() ? palette[index] : kBlack32; };
  int64_t x = 0, line = 0;  // line 0 is the first stored: the bottom row of a bottom-up bitmap
  auto row = [&]() -> TColor32* {
    if (line < 0 || line >= hgt) return nullptr;
    return out.ScanLine(int32_t(h.TopDown ? line : hgt - 1 - line));
  };
  size_t i = 0;
  const size_t n = stream.size();
  for (;;) {
    if (n - i < 2) {
      // Encoders may stop after the last line's end without an end-of-bitmap code.
      if (line >= hgt) return;
      Fail("truncated RLE data");
    }
    const uint8_t count = stream[i], value = stream[i + 1];
    i += 2;
    if (count > 0) {
      if (TColor32* r = row()) {
        const TColor32 c[2] = {colour(rle4 ? value >> 4 : value), colour(rle4 ? value & 15u : value)};
        for (int64_t k = 0; k < count && x + k < w; ++k) r[x + k] = c[k & 1];
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++line;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta
        if (n - i < 2) Fail("truncated RLE delta");
        x += stream[i];
        line += stream[i + 1];
        i += 2;
        break;
      default: {  // absolute run, padded to a 16-bit boundary
        const size_t bytes = rle4 ? (value + 1u) / 2u : value;
        if (n - i < bytes) Fail("truncated RLE run");
        if (TColor32* r = row()) {
          for (int64_t k = 0; k < value && x + k < w; ++k) {
            uint8_t b = stream[i + size_t(rle4 ? k / 2 : k)];
            r[x + k] = colour(rle4 ? ((k & 1) ? b & 15u : b >> 4) : b);
          }
        }
        x += value;
        i += std::min(n - i, bytes + (bytes & 1));
        break;
      }
    }
  }
}

bool AllTransparent(const TBitmap32& b) {
  const TColor32* p = b.Bits();
  const size_t n = size_t(b.Width()) * size_t(b.Height());
  for (size_t i = 0; i < n; ++i)
    if (AlphaComponent(p[i]) != 0) return false;
  return true;
}

}  // namespace

namespace {

// The header with the size of the picture it holds: an icon's colour and mask rows share the
// stored height.
TDibHeader ReadSizedHeader(std::span<const uint8_t> data, size_t headerPos, TDibKind kind) {
  TDibHeader h = ReadHeader(data, headerPos);
  if (kind == TDibKind::Icon) {
    if (h.TopDown) Fail("top-down icon image");
    h.Height /= 2;
  }
  if (h.Width <= 0 || h.Height <= 0) Fail("empty or negative size");
  return h;
}

}  // namespace

TPictureSize DibSize(std::span<const uint8_t> data, size_t headerPos, TDibKind kind) {
  const TDibHeader h = ReadSizedHeader(data, headerPos, kind);
  return TPictureSize{int32_t(h.Width), int32_t(h.Height)};
}

TBitmap32 DecodeDib(std::span<const uint8_t> data, size_t headerPos, std::optional<size_t> pixelPos,
                    TDibKind kind) {
  TDibHeader h = ReadSizedHeader(data, headerPos, kind);
  const bool icon = kind == TDibKind::Icon;
  if (uint64_t(h.Width) * uint64_t(h.Height) > PictureLimit())
    throw TooLargeError(icon ? "icon" : "bitmap", uint64_t(h.Width), uint64_t(h.Height), PictureLimit());

  const uint32_t bpp = h.BitCount;
  const bool paletted = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
  if (!paletted && bpp != 16 && bpp != 24 && bpp != 32) Fail("unsupported bit depth");
  switch (h.Compression) {
    case kBiRgb:
      break;
    case kBiRle8:
      if (bpp != 8 || icon) Fail("RLE8 needs 8 bits per pixel");
      break;
    case kBiRle4:
      if (bpp != 4 || icon) Fail("RLE4 needs 4 bits per pixel");
      break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (bpp != 16 && bpp != 32) Fail("colour masks need 16 or 32 bits per pixel");
      break;
    default:
      Fail("unsupported compression");
  }

  // The palette. Entries beyond what the depth can address are skipped, not read.
  std::vector<TColor32> palette;
  uint64_t paletteEntries = h.ColorsUsed;
  if (paletted && paletteEntries == 0) paletteEntries = uint64_t(1) << bpp;
  if (h.HeaderSize == kCoreHeaderSize && paletted) paletteEntries = uint64_t(1) << bpp;
  const uint64_t paletteBytes = paletteEntries * h.PaletteEntrySize;
  if (paletted) {
    uint64_t used = std::min<uint64_t>(paletteEntries, uint64_t(1) << bpp);
    // Writers that store fewer colours than the header implies still put the pixels after them.
    if (pixelPos && *pixelPos >= h.AfterHeader)
      used = std::min<uint64_t>(used, (*pixelPos - h.AfterHeader) / h.PaletteEntrySize);
    if (data.size() < h.AfterHeader || data.size() - h.AfterHeader < used * h.PaletteEntrySize)
      Fail("truncated palette");
    palette.resize(size_t(used));
    for (size_t i = 0; i < palette.size(); ++i) {
      const uint8_t* e = &data[h.AfterHeader + i * h.PaletteEntrySize];
      palette[i] = Color32(e[2], e[1], e[0]);
    }
  }

  size_t start = 0;
  if (pixelPos) {
    start = *pixelPos;
  } else {
    const uint64_t afterPalette = h.AfterHeader + paletteBytes;
    if (afterPalette > data.size()) Fail("truncated palette");
    start = size_t(afterPalette);
  }
  if (start > data.size()) Fail("pixel data beyond the end of the file");
  std::span<const uint8_t> pixels = data.subspan(start);

  if (h.Compression == kBiRle8 || h.Compression == kBiRle4) {
    if (h.ImageSize != 0 && h.ImageSize < pixels.size()) pixels = pixels.first(h.ImageSize);
    // The runs must be able to paint the bitmap before it is allocated.
    if (uint64_t(h.Width) * uint64_t(h.Height) > kFreePicturePixels + pixels.size() * kBmpPixelsPerByte)
      Fail("RLE data too short for the picture's size");
    TBitmap32 out(int32_t(h.Width), int32_t(h.Height));
    DecodeRle(pixels, h.Compression == kBiRle4, palette, h, out);
    return out;
  }

  const size_t stride = RowStride(h.Width, bpp);
  const uint64_t pixelBytes = uint64_t(stride) * uint64_t(h.Height);
  if (pixels.size() < pixelBytes) Fail("truncated pixel data");
  TBitmap32 out(int32_t(h.Width), int32_t(h.Height));

  uint32_t masks[4] = {h.Masks[0], h.Masks[1], h.Masks[2], h.Masks[3]};
  if (h.Compression == kBiRgb) {
    // Without masks the alpha byte of 32-bit pixels is unused: such pictures are opaque.
    if (bpp == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    } else if (bpp == 32) {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    }
  }
  const TChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  const bool hasAlpha = (bpp == 16 || bpp == 32) && masks[3] != 0;
  // An icon's 32-bit pixels carry alpha in the fourth byte.
  const bool iconAlpha = icon && bpp == 32 && h.Compression == kBiRgb;

  for (int64_t y = 0; y < h.Height; ++y) {
    const uint8_t* src = pixels.data() + size_t(y) * stride;
    TColor32* dst = out.ScanLine(int32_t(h.TopDown ? y : h.Height - 1 - y));
    const int64_t w = h.Width;
    if (paletted) {
      const uint32_t perByte = 8 / bpp, mask = (1u << bpp) - 1;
      for (int64_t x = 0; x < w; ++x) {
        const uint32_t shift = 8 - bpp * (uint32_t(x % perByte) + 1);
        const uint32_t index = (src[x / perByte] >> shift) & mask;
        dst[x] = index < palette.size() ? palette[index] : kBlack32;
      }
    } else if (bpp == 24) {
      for (int64_t x = 0; x < w; ++x, src += 3) dst[x] = Color32(src[2], src[1], src[0]);
    } else if (bpp == 32 && (iconAlpha || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
                                           masks[2] == 0xFF && (masks[3] == 0 || masks[3] == 0xFF000000u)))) {
      // The common layout: bytes B, G, R and alpha or unused.
      const bool keepAlpha = iconAlpha || masks[3] != 0;
      for (int64_t x = 0; x < w; ++x, src += 4)
        dst[x] = Color32(src[2], src[1], src[0], keepAlpha ? src[3] : 255);
    } else {
      for (int64_t x = 0; x < w; ++x) {
        const uint32_t v = bpp == 16 ? ReadLe16(src + 2 * x) : ReadLe32(src + 4 * x);
        dst[x] = Color32(red.Get(v), green.Get(v), blue.Get(v), hasAlpha ? alpha.Get(v) : 255);
      }
    }
  }
  // Alpha that is 0 everywhere means the writer left the channel unused: a bitmap is then opaque
  // and an icon relies on its AND mask.
  const bool ownAlpha = (hasAlpha || iconAlpha) && !AllTransparent(out);
  if ((hasAlpha || iconAlpha) && !ownAlpha) out.ResetAlpha(255);

  if (icon && ownAlpha) return out;  // such an image may leave its mask out
  if (icon) {
    // The AND mask: a set bit lets the background through.
    const size_t maskStride = RowStride(h.Width, 1);
    const uint64_t maskBytes = uint64_t(maskStride) * uint64_t(h.Height);
    if (pixels.size() - pixelBytes < maskBytes) Fail("truncated icon mask");
    const uint8_t* mask = pixels.data() + pixelBytes;
    for (int64_t y = 0; y < h.Height; ++y) {
      const uint8_t* m = mask + size_t(y) * maskStride;
      TColor32* dst = out.ScanLine(int32_t(h.Height - 1 - y));
      for (int64_t x = 0; x < h.Width; ++x) {
        const bool transparent = (m[x / 8] >> (7 - x % 8)) & 1;
        if (transparent) dst[x] = 0;
      }
    }
  }
  return out;
}

namespace {

void CheckFileHeader(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
    throw TPictureError("not a bitmap file: " + path);
}

}  // namespace

TPictureSize ReadBmpSize(const std::string& path) {
  // The file header, the largest DIB header and the colour masks after a short one.
  const std::vector<uint8_t> head = ReadPictureHead(path, kFileHeaderSize + 1024 + 16);
  CheckFileHeader(head, path);
  return DibSize(head, kFileHeaderSize, TDibKind::Bitmap);
}

TBitmap32 LoadBmp(const std::string& path) {
  std::vector<uint8_t> bytes = ReadPictureFile(path);
  CheckFileHeader(bytes, path);
  // Some writers leave the pixel offset at 0: the pixels then follow the palette.
  const uint32_t offBits = ReadLe32(&bytes[10]);
  return DecodeDib(bytes, kFileHeaderSize, offBits ? std::optional<size_t>(offBits) : std::nullopt,
                   TDibKind::Bitmap);
}

}  // namespace saver
