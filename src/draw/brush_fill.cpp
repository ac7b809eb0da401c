/*
 * Paints solid shapes by overwriting pixels. Ellipses and polygons become regions that are filled
 * span by span, while rectangles go straight to the bitmap's own clipped fill.
 */
#include "draw/brush_fill.h"

#include <algorithm>

namespace saver {

void FillRegion(TBitmap32& bitmap, const TRegion& region, TColor32 color) {
  region.VisitSpans(bitmap.BoundsRect(), [&](int32_t y, int32_t x0, int32_t x1) {
    // ScanLine checks no bounds, so the fill relies on the spans staying inside the rectangle
    // given to VisitSpans; x1 is exclusive.
    TColor32* row = bitmap.ScanLine(y);
    std::fill(row + x0, row + x1, color);
  });
}

void FillRectangle(TBitmap32& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   TColor32 color) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  bitmap.FillRect(TRect{left, top, right, bottom}, color);
}

void FillEllipse(TBitmap32& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 TColor32 color) {
  FillRegion(bitmap, TRegion::Ellipse(left, top, right, bottom), color);
}

void FillPolygon(TBitmap32& bitmap, std::span<const TPoint> points, TColor32 color,
                 TPolyFillMode mode) {
  FillRegion(bitmap, TRegion::Polygon(points, mode), color);
}

}  // namespace saver
