#pragma once
// The two-colour gradient fill of the slideshow background, and the table from the package's
// gradient index to its style.
#include <cstdint>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

// Gradient styles that the package's gradient indexes reach.
constexpr uint8_t kGradientLeftToRight = 0;
constexpr uint8_t kGradientTopToBottom = 1;
constexpr uint8_t kGradientEllipses = 2;
constexpr uint8_t kGradientRectangles = 3;
constexpr uint8_t kGradientMirrorTopBottom = 4;
constexpr uint8_t kGradientMirrorLeftRight = 5;
constexpr uint8_t kGradientTriangleFans = 10;
constexpr uint8_t kGradientDiagonal = 12;

// number * numerator / denominator with a 64-bit product, rounded to the nearest integer with
// halves away from zero (MulDiv(1, 3, 2) = 2, MulDiv(1, -3, 2) = -2), as the system call the
// gradient was tuned with rounds. Like that call it answers -1 for a zero denominator and for a
// result outside -2^31 + 1 .. 2^31 - 1.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Package gradient index 1..8 -> style. Indexes outside 1..8 get the style of index 1, so a
// damaged package still shows a gradient.
uint8_t GradientStyleTable(int32_t gradientIndex);

// Paints the gradient of `style` from c0 to c1 (colour values 0x00BBGGRR; the high byte is
// ignored, so system colour codes are not resolved) over (0, 0, rect.Right, rect.Bottom) of the
// canvas; rect.Left and rect.Top are not used. Each channel of step i of D is
// (c0 + MulDiv(i, c1 - c0, D)) mod 256. The pixels are opaque; pixels that no shape of the style
// covers are black. A style outside the list above paints plain black.
//
// The styles paint up to 256 shapes. The ellipses, rectangles and quadrilaterals lie over most
// of each other; Layered painting (the default) takes those from the last shape to the first and
// writes each pixel once, with the part not yet covered by later shapes. InOrder paints every
// shape in full, first to last: the same pixels, kept as the plain reference.
enum class TGradientPainting { Layered, InOrder };
void GradientFill(TBitmap32& canvas, uint8_t style, TColor c0, const TRect& rect, TColor c1,
                  TGradientPainting painting = TGradientPainting::Layered);

}  // namespace saver
