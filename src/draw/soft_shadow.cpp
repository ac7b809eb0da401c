#include "draw/soft_shadow.h"

#include <algorithm>
#include <vector>

namespace saver {

namespace {

// One box blur of a line of `count` values `stride` apart, through `scratch`: each value becomes
// the rounded mean of the 2 x radius + 1 values around it, those beyond the ends counting as 0.
void BoxLine(uint8_t* line, int32_t count, int32_t stride, int32_t radius, std::vector<uint32_t>& sums) {
  sums.assign(size_t(count) + 1, 0);
  for (int32_t i = 0; i < count; ++i) sums[size_t(i) + 1] = sums[size_t(i)] + line[size_t(i) * size_t(stride)];
  const uint32_t width = uint32_t(2 * radius + 1);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t from = std::max(0, i - radius), to = std::min(count, i + radius + 1);
    line[size_t(i) * size_t(stride)] = uint8_t((sums[size_t(to)] - sums[size_t(from)] + width / 2) / width);
  }
}

}  // namespace

void BlurCoverage(TBitmap32& coverage, int32_t radius) {
  const int32_t w = coverage.Width(), h = coverage.Height();
  if (w == 0 || h == 0 || radius <= 0) return;
  // The blue bytes, as a plane of their own.
  std::vector<uint8_t> plane(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    const TColor32* row = coverage.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) plane[size_t(y) * size_t(w) + size_t(x)] = uint8_t(row[x]);
  }
  std::vector<uint32_t> sums;
  for (int pass = 0; pass < 3; ++pass) {
    for (int32_t y = 0; y < h; ++y) BoxLine(&plane[size_t(y) * size_t(w)], w, 1, radius, sums);
    for (int32_t x = 0; x < w; ++x) BoxLine(&plane[size_t(x)], h, w, radius, sums);
  }
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = coverage.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) row[x] = 0xFF000000u | plane[size_t(y) * size_t(w) + size_t(x)];
  }
}

void DarkenByCoverage(TBitmap32& target, int32_t x, int32_t y, const TBitmap32& coverage, uint8_t strength) {
  const int32_t left = std::max(0, x), top = std::max(0, y);
  const int32_t right = std::min(target.Width(), x + coverage.Width());
  const int32_t bottom = std::min(target.Height(), y + coverage.Height());
  for (int32_t ty = top; ty < bottom; ++ty) {
    TColor32* out = target.ScanLine(ty);
    const TColor32* in = coverage.ScanLine(ty - y);
    for (int32_t tx = left; tx < right; ++tx) {
      // The share of the pixel's brightness that goes, in 1 / 65025.
      const uint32_t dark = uint32_t(in[tx - x] & 0xFF) * strength;
      if (dark == 0) continue;
      const uint32_t keep = 65025 - dark;
      TColor32 p = out[tx];
      const uint32_t b = ((p & 0xFF) * keep + 32512) / 65025;
      const uint32_t g = (((p >> 8) & 0xFF) * keep + 32512) / 65025;
      const uint32_t r = (((p >> 16) & 0xFF) * keep + 32512) / 65025;
      out[tx] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
    }
  }
}

TRect DrawSoftShadow(TBitmap32& target, const TRect& bounds, int32_t size, const TShapePainter& draw) {
  if (bounds.IsEmpty()) return TRect{};
  const int32_t radius = std::max(1, size / 12), offset = std::max(1, size / 20);
  // Three box blurs spread the shape by three radii.
  const int32_t spread = 3 * radius;
  TBitmap32 coverage(bounds.Width() + 2 * spread, bounds.Height() + 2 * spread);
  coverage.Clear(kBlack32);
  draw(coverage, spread, spread);
  BlurCoverage(coverage, radius);
  // The blur halves the coverage along the letters' edges, where the shadow matters most: it is
  // raised by half again, so the letters stand out from a light picture all round.
  for (int32_t row = 0; row < coverage.Height(); ++row) {
    TColor32* line = coverage.ScanLine(row);
    for (int32_t col = 0; col < coverage.Width(); ++col)
      line[col] = 0xFF000000u | std::min<uint32_t>(255, (line[col] & 0xFF) * 3 / 2);
  }
  const int32_t x = bounds.Left - spread + offset, y = bounds.Top - spread + offset;
  DarkenByCoverage(target, x, y, coverage, kSoftShadowStrength);
  return IntersectRect(TRect{x, y, x + coverage.Width(), y + coverage.Height()}, target.BoundsRect());
}

}  // namespace saver
