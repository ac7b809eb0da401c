/*
 * Holds a 32-bit picture and copies, blends or scales others into it. Plain drawing is clipped
 * here and then copied or blended row by row, while scaled drawing is passed on to ScaleDraw. The
 * source bitmap's DrawMode and MasterAlpha decide how it lands, except in CopyRect.
 */
#include "draw/bitmap32.h"

#include <algorithm>
#include <cstring>

#include "draw/blend.h"
#include "draw/scale.h"

namespace saver {

TBitmap32::TBitmap32(int32_t width, int32_t height) { SetSize(width, height); }

void TBitmap32::SetSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) width = height = 0;
  FWidth = width;
  FHeight = height;
  const size_t count = size_t(width) * size_t(height);
  // The pixel count decides, not the shape: going from 4 by 6 to 6 by 4 keeps the block and zeroes
  // it.
  if (count == FBits.size()) {
    if (count) std::memset(FBits.data(), 0, count * sizeof(TColor32));
  } else {
    FBits = TPixelBlock<TColor32>(count);
  }
}

void TBitmap32::UseExternalPixels(TColor32* pixels, int32_t width, int32_t height) {
  // Unusable arguments leave an empty bitmap, not the old picture.
  if (!pixels || width <= 0 || height <= 0) {
    SetSize(0, 0);
    return;
  }
  FWidth = width;
  FHeight = height;
  FBits = TPixelBlock<TColor32>::External(pixels, size_t(width) * size_t(height));
}

TColor32 TBitmap32::PixelS(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  return Pixel(x, y);
}

void TBitmap32::SetPixelS(int32_t x, int32_t y, TColor32 c) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  SetPixel(x, y, c);
}

void TBitmap32::Clear(TColor32 color) { std::fill(FBits.begin(), FBits.end(), color); }

void TBitmap32::FillRect(const TRect& rect, TColor32 color) {
  const TRect r = IntersectRect(rect, BoundsRect());
  for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill(ScanLine(y) + r.Left, ScanLine(y) + r.Right, color);
}

void TBitmap32::ResetAlpha(uint8_t alpha) {
  for (auto& p : FBits) p = (p & 0x00FFFFFFu) | (TColor32(alpha) << 24);
}

void TBitmap32::Draw(int32_t x, int32_t y, const TBitmap32& src) { Draw(x, y, src.BoundsRect(), src); }

void TBitmap32::Draw(int32_t x, int32_t y, const TRect& srcRect, const TBitmap32& src) {
  if (&src == this) {
    // Source and destination may overlap; draw from a snapshot.
    const TBitmap32 copy = src;
    // The snapshot is another object, so this call does not come back to this branch.
    Draw(x, y, srcRect, copy);
    return;
  }
  const TRect s = IntersectRect(srcRect, src.BoundsRect());
  if (s.IsEmpty()) return;
  // Where the clipped source lands, in 64 bits: x plus an offset may leave the int32 range.
  const int64_t dx = int64_t(x) + (int64_t(s.Left) - srcRect.Left);
  // If clipping cut off the source's top rows, the target moves down as far: a source rectangle
  // starting at -5 and drawn at 0 lands at 5.
  const int64_t dy = int64_t(y) + (int64_t(s.Top) - srcRect.Top);
  const int64_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
  const int64_t right = std::min<int64_t>(dx + s.Width(), FWidth);
  const int64_t bottom = std::min<int64_t>(dy + s.Height(), FHeight);
  if (left >= right || top >= bottom) return;
  // What the target's edge cuts off is skipped in the source: drawn at x = -10, a source starting
  // at 0 is read from column 10.
  const int32_t sx = int32_t(s.Left + (left - dx)), sy = int32_t(s.Top + (top - dy));
  const size_t width = size_t(right - left);
  const bool blend = src.DrawMode == TDrawMode::dmBlend;
  // MasterAlpha counts only when blending; an opaque source ignores it.
  if (blend && src.MasterAlpha == 0) return;
  // The width can equal both bitmaps' widths only if both start at column 0.
  if (!blend && width == size_t(FWidth) && width == size_t(src.FWidth)) {
    // Whole rows on both sides are one contiguous block.
    std::memcpy(ScanLine(int32_t(top)), src.ScanLine(sy), width * size_t(bottom - top) * sizeof(TColor32));
    return;
  }
  for (int64_t row = 0; row < bottom - top; ++row) {
    const TColor32* sp = src.ScanLine(sy + int32_t(row)) + sx;
    TColor32* dp = ScanLine(int32_t(top + row)) + left;
    if (blend) BlendRow(dp, sp, width, src.MasterAlpha);
    else std::memcpy(dp, sp, width * sizeof(TColor32));
  }
}

void TBitmap32::DrawScaled(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src,
                           TResampler resampler) {
  ScaleDraw(*this, dstRect, src, srcRect, resampler, src.DrawMode, src.MasterAlpha);
}

// Each destination pixel takes the source pixel under its centre (see scale.h).
void TBitmap32::CopyRect(const TRect& dstRect, const TBitmap32& src, const TRect& srcRect) {
  // Fixed mode and alpha make this a plain copy, whatever the source's own settings say.
  ScaleDraw(*this, dstRect, src, srcRect, TResampler::Nearest, TDrawMode::dmOpaque, 255);
}

}  // namespace saver
