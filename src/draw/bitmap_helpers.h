#pragma once
// Small in-place pixel operations that the slideshow applies to decoded pictures, masks and
// overlays, and the anchor placement of logo and caption. Main thread only, like all drawing of
// the slideshow; no operation keeps state.
#include <cstdint>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

// Bits of a picture entry's PictureFlags.
constexpr uint8_t kPictureMirrorLeftRight = 0x01;
constexpr uint8_t kPictureMirrorTopBottom = 0x02;
constexpr uint8_t kPictureGrey = 0x04;

void FlipHorizontal(TBitmap32& bitmap);
void FlipVertical(TBitmap32& bitmap);

// Grey level 0.3 red + 0.6 green + 0.1 blue, rounded to nearest with halves to even; the sum is
// formed in exact integer tenths so a true half is never pushed off by binary fractions. Alpha
// is kept.
void MakeGrey(TBitmap32& bitmap);

// Mirror left-right, then mirror top-bottom, then grey; other bits are ignored.
void ApplyPictureFlags(TBitmap32& bitmap, uint8_t flags);

// Every pixel's alpha becomes the blue byte of the mask drawn, scaled to the bitmap's size by the
// mask's own draw mode with bilinear filtering, over a fully transparent bitmap; colours stay.
// No mask (nullptr): nothing happens. An empty mask draws nothing, so every pixel turns
// transparent.
void ApplyMaskAlpha(TBitmap32& bitmap, const TBitmap32* mask);

// Pixels whose 32-bit value equals `value` exactly become `backColor` (a colour value, converted
// to a pixel) with alpha 0.
void ReplaceColour(TBitmap32& bitmap, TColor32 value, TColor backColor);

}  // namespace saver
