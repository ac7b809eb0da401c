#pragma once
// A soft shadow: what is drawn white on black in a coverage bitmap, blurred and laid over a
// target as a darkening. It keeps light text readable on light pictures, where a hard shadow of
// one pixel disappears into the detail. Main thread only, like all drawing of the slideshow.
#include <cstdint>
#include <functional>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

// Blurs the coverage (its blue bytes: 0 none, 255 full) in place: three box blurs of `radius`
// pixels across and down, close to a Gaussian of that radius. Pixels beyond the edges count as
// no coverage. Colours other than blue are not kept.
void BlurCoverage(TBitmap32& coverage, int32_t radius);

// Darkens the target towards black by the coverage laid with its top-left corner at (x, y):
// each pixel moves `strength` / 255 of the way for full coverage, less for less. Alpha is kept;
// what falls outside the target is not drawn.
void DarkenByCoverage(TBitmap32& target, int32_t x, int32_t y, const TBitmap32& coverage, uint8_t strength);

// How much a soft shadow darkens where it is full: four fifths of the way to black.
inline constexpr uint8_t kSoftShadowStrength = 204;

// The soft shadow of a shape (letters `size` pixels high) that `draw` paints in white with its
// `bounds` at the given origin: drawn on black, blurred by a twelfth of the size, raised by half
// again, moved right and down by a twentieth of the size (at least a pixel each) and laid over the
// target under `bounds`.
// Returns the part of the target it darkens.
using TShapePainter = std::function<void(TBitmap32& into, int32_t x, int32_t y)>;
TRect DrawSoftShadow(TBitmap32& target, const TRect& bounds, int32_t size, const TShapePainter& draw);

}  // namespace saver
