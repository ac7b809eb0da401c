#pragma once
// Scaled drawing: the one routine behind TBitmap32::DrawScaled, CopyRect and every resize.
//
// Sampling rule: destination pixel x of dstRect has its centre at the source position
//   u = srcRect.Left + (x - dstRect.Left + 0.5) * srcRect.Width() / dstRect.Width()
// (and likewise for y). Nearest takes the source pixel that contains u. Bilinear weighs the
// two columns around u - 0.5 (pixel centres) with 7-bit weights, and the two rows likewise,
// repeating edge pixels; equal sizes therefore copy exactly. A bilinear reduction by more than
// a half on an axis first halves the source on that axis (rounded mean of 2 x 2, 2 x 1 or 1 x 2
// pixels) as often as needed, then finishes with the bilinear filter, so that large photos do
// not alias.
//
// Clipping: only pixels inside dst are written, and only those whose centre u falls inside src;
// the others keep their value. A source rectangle partly outside src thus draws the part that
// exists, where it would have been.
//
// Mode: opaque stores the samples (alpha included), blend blends them (see blend.h) with master.
#include <cstdint>

#include "draw/bitmap32.h"

namespace saver {

void ScaleDraw(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
               TResampler resampler, TDrawMode mode, uint8_t master);

// Halves rect of src on the chosen axes: every output pixel is the rounded mean of the 2 x 2
// (2 x 1, 1 x 2) block it covers; an odd last column or row is dropped. rect is clipped to src.
TBitmap32 HalveBitmap(const TBitmap32& src, const TRect& rect, bool halveX, bool halveY);

// A new width x height bitmap holding the whole of src scaled (an empty one for an empty size).
TBitmap32 ScaleBitmap(const TBitmap32& src, int32_t width, int32_t height,
                      TResampler resampler = TResampler::Bilinear);

namespace ref {
// Plain per-pixel versions of the above, the yardstick of the optimised ones.
void ScaleDraw(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
               TResampler resampler, TDrawMode mode, uint8_t master);
TBitmap32 HalveBitmap(const TBitmap32& src, const TRect& rect, bool halveX, bool halveY);
}  // namespace ref

}  // namespace saver
