/*
 * Edits bitmaps in place by walking their 32-bit pixels directly. Mirroring swaps pixels within
 * rows or swaps whole rows, and the flag dispatcher runs the mirrors and the grey pass in turn.
 * Masking first renders the mask into a temporary layer, then moves that layer's blue bytes into
 * the bitmap's alpha.
 */
#include "draw/bitmap_helpers.h"

#include <algorithm>

#include "draw/colour.h"

namespace saver {

void FlipHorizontal(TBitmap32& bitmap) {
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    TColor32* row = bitmap.ScanLine(y);
    std::reverse(row, row + bitmap.Width());
  }
}

void FlipVertical(TBitmap32& bitmap) {
  const int32_t w = bitmap.Width();
  // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays. A height of 0 starts with
  // bottom at -1, so nothing runs.
  for (int32_t top = 0, bottom = bitmap.Height() - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(bitmap.ScanLine(top), bitmap.ScanLine(top) + w, bitmap.ScanLine(bottom));
  }
}

namespace {

// tenths = 3 red + 6 green + 1 blue, at most 2550.
constexpr uint8_t GreyFromTenths(uint32_t tenths) {
  uint32_t q = tenths / 10;
  const uint32_t r = tenths % 10;
  // 25 tenths stay at 2 because 2 is even, while 35 go from 3 to 4.
  if (r > 5 || (r == 5 && (q & 1u))) ++q;
  return uint8_t(q);
}

}  // namespace

void MakeGrey(TBitmap32& bitmap) {
  if (bitmap.Empty()) return;
  TColor32* p = bitmap.Bits();
  TColor32* const end = p + size_t(bitmap.Width()) * size_t(bitmap.Height());
  for (; p != end; ++p) {
    const TColor32 c = *p;
    const uint32_t tenths =
        3u * RedComponent(c) + 6u * GreenComponent(c) + uint32_t(BlueComponent(c));
    const uint32_t g = GreyFromTenths(tenths);
    *p = (c & 0xFF000000u) | (g << 16) | (g << 8) | g;
  }
}

void ApplyPictureFlags(TBitmap32& bitmap, uint8_t flags) {
  if (flags & kPictureMirrorLeftRight) FlipHorizontal(bitmap);
  if (flags & kPictureMirrorTopBottom) FlipVertical(bitmap);
  if (flags & kPictureGrey) MakeGrey(bitmap);
}

void ApplyMaskAlpha(TBitmap32& bitmap, const TBitmap32* mask) {
  if (mask == nullptr || bitmap.Empty()) return;
  TBitmap32 layer(bitmap.Width(), bitmap.Height());
  layer.Clear(0);
  if (!mask->Empty()) {
    if (mask->Width() == bitmap.Width() && mask->Height() == bitmap.Height()) {
      // Same size: an unscaled draw is exact where a resampler might not be.
      layer.Draw(0, 0, *mask);
    } else {
      layer.DrawScaled(layer.BoundsRect(), mask->BoundsRect(), *mask, TResampler::Bilinear);
    }
  }
  const size_t count = size_t(bitmap.Width()) * size_t(bitmap.Height());
  TColor32* dst = bitmap.Bits();
  const TColor32* src = layer.Bits();
  for (size_t i = 0; i < count; ++i) {
    // A blend-mode mask is already weighted here: an opaque pixel with blue 255 and MasterAlpha
    // 128 leaves 128 in the layer, which becomes the alpha.
    dst[i] = (dst[i] & 0x00FFFFFFu) | (TColor32(BlueComponent(src[i])) << 24);
  }
}

void ReplaceColour(TBitmap32& bitmap, TColor32 value, TColor backColor) {
  if (bitmap.Empty()) return;
  // The top byte is cleared for alpha 0, whereas `value` is compared with its alpha included.
  const TColor32 replacement = ColorToPixel(backColor) & 0x00FFFFFFu;
  TColor32* p = bitmap.Bits();
  std::replace(p, p + size_t(bitmap.Width()) * size_t(bitmap.Height()), value, replacement);
}

}  // namespace saver
