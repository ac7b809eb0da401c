// The soft shadow behind captions: a blur that spreads coverage evenly and keeps its amount, a
// darkening by coverage, and a shadow that lies right of and below the shape it belongs to.
#include "draw/soft_shadow.h"

#include <gtest/gtest.h>

namespace saver {
namespace {

uint32_t Coverage(const TBitmap32& b, int32_t x, int32_t y) { return b.Pixel(x, y) & 0xFF; }

TEST(SoftShadow, TheBlurSpreadsAPointEvenlyAndKeepsItsAmount) {
  TBitmap32 b(41, 41);
  b.Clear(kBlack32);
  for (int32_t y = 18; y < 23; ++y)
    for (int32_t x = 18; x < 23; ++x) b.SetPixel(x, y, kWhite32);
  BlurCoverage(b, 3);
  uint64_t total = 0;
  for (int32_t y = 0; y < 41; ++y)
    for (int32_t x = 0; x < 41; ++x) total += Coverage(b, x, y);
  // 25 white pixels of 255, give or take the rounding of 6 passes over 82 lines.
  EXPECT_NEAR(double(total), 25.0 * 255, 25.0 * 255 * 0.05);
  // Round: the same at the same distance in every direction, falling off from the middle, and
  // nothing beyond three radii of the square.
  EXPECT_EQ(Coverage(b, 20 - 5, 20), Coverage(b, 20 + 5, 20));
  EXPECT_EQ(Coverage(b, 20, 20 - 5), Coverage(b, 20, 20 + 5));
  EXPECT_EQ(Coverage(b, 20 - 5, 20), Coverage(b, 20, 20 + 5));
  EXPECT_GT(Coverage(b, 20, 20), Coverage(b, 24, 20));
  EXPECT_GT(Coverage(b, 24, 20), Coverage(b, 28, 20));
  EXPECT_EQ(Coverage(b, 32, 20), 0u);
  EXPECT_LT(Coverage(b, 20, 20), 255u) << "the middle kept its full coverage";
}

TEST(SoftShadow, DarkeningMovesEachPixelTowardsBlackByItsCoverage) {
  TBitmap32 target(4, 1);
  target.Clear(Color32(200, 100, 50, 128));
  TBitmap32 coverage(3, 1);
  coverage.SetPixel(0, 0, 0xFF000000u | 255);
  coverage.SetPixel(1, 0, 0xFF000000u | 128);
  coverage.SetPixel(2, 0, 0xFF000000u);
  DarkenByCoverage(target, 1, 0, coverage, 204);
  EXPECT_EQ(target.Pixel(0, 0), Color32(200, 100, 50, 128)) << "left of the coverage";
  EXPECT_EQ(target.Pixel(1, 0), Color32(40, 20, 10, 128)) << "full coverage: four fifths of the way, alpha kept";
  EXPECT_EQ(target.Pixel(2, 0), Color32(120, 60, 30, 128));
  EXPECT_EQ(target.Pixel(3, 0), Color32(200, 100, 50, 128)) << "no coverage";
  // Partly outside the target: what is inside is drawn.
  DarkenByCoverage(target, -2, 0, coverage, 255);
  EXPECT_EQ(target.Pixel(0, 0), Color32(200, 100, 50, 128));
}

TEST(SoftShadow, TheShadowOfAShapeLiesRightOfAndBelowIt) {
  TBitmap32 target(100, 60);
  target.Clear(Color32(240, 240, 240));
  const TRect bar{30, 20, 70, 30};
  const TRect drawn = DrawSoftShadow(target, bar, 36, [&](TBitmap32& into, int32_t x, int32_t y) {
    into.FillRect(TRect{x, y, x + bar.Width(), y + bar.Height()}, kWhite32);
  });
  // A blur of 3 pixels (36 / 12) spreads 9; the shadow is moved 1 pixel (36 / 20).
  EXPECT_EQ(drawn, (TRect{22, 12, 80, 40}));
  const auto light = [&](int32_t x, int32_t y) { return target.Pixel(x, y) & 0xFF; };
  EXPECT_LT(light(50, 25), 100u) << "under the bar it is dark";
  EXPECT_LT(light(71, 31), light(28, 18)) << "darker right and below than left and above";
  EXPECT_EQ(light(10, 5), 240u) << "far from the bar nothing changes";
}

}  // namespace
}  // namespace saver
