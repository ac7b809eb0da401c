#pragma once
// Brush fills without an outline, as the gradient paints them: every shape covers exactly the
// pixels of the region of the same shape, so a filled ellipse and an elliptic clip agree pixel
// for pixel.
#include <cstdint>
#include <span>

#include "draw/bitmap32.h"
#include "draw/region.h"
#include "draw/types.h"

namespace saver {

// Paints the pixels of `region` that lie inside the bitmap; a plain write, no blending.
void FillRegion(TBitmap32& bitmap, const TRegion& region, TColor32 color);

// [left, right) x [top, bottom), each axis sorted on its own.
void FillRectangle(TBitmap32& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   TColor32 color);
// The ellipse of TRegion::Ellipse with the same box.
void FillEllipse(TBitmap32& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 TColor32 color);
// The polygon of TRegion::Polygon. A fresh drawing surface fills polygons by the alternate
// rule, so that is the default.
void FillPolygon(TBitmap32& bitmap, std::span<const TPoint> points, TColor32 color,
                 TPolyFillMode mode = TPolyFillMode::Alternate);

}  // namespace saver
