#pragma once
// Regions read back from frames, for the tests of the region-reveal families.
#include <cstdint>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/region.h"

namespace saver::testing {

// The pixels of `canvas` that show the new picture (the test pictures differ everywhere).
inline TRegion NewPixels(const TBitmap32& canvas, const TBitmap32& to) {
  TRegionBuilder builder;
  std::vector<TRegionSpan> spans;
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    spans.clear();
    for (int32_t x = 0; x < canvas.Width();) {
      if (canvas.Pixel(x, y) != to.Pixel(x, y)) {
        ++x;
        continue;
      }
      const int32_t start = x;
      while (x < canvas.Width() && canvas.Pixel(x, y) == to.Pixel(x, y)) ++x;
      spans.push_back(TRegionSpan{start, x});
    }
    builder.AddBand(y, y + 1, spans);
  }
  return builder.Finish();
}

inline TRegion Clipped(const TRegion& r, int32_t w, int32_t h) {
  return TRegion::Combine(r, TRegion::Rectangle(0, 0, w, h), TCombineMode::And);
}

}  // namespace saver::testing
