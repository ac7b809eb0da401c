// The display panel of movie and video items: its bounds by size mode on the screen.
#include <gtest/gtest.h>

#include "slideshow/display_panel.h"
#include "slideshow/fitting.h"

namespace saver {
namespace {

TRect Movie(int32_t w, int32_t h) { return TRect{0, 0, w, h}; }

TEST(DisplayPanel, FixedPlacesByMode) {
  struct TCase {
    int32_t Mode, W, H;
    TRect Bounds;
  } const cases[] = {
      {2, 640, 480, {192, 144, 833, 625}},  // centred, one pixel larger: 641 x 481
      {4, 640, 480, {192, 144, 833, 625}},
      {1, 640, 480, {0, 0, 1024, 768}},     // the whole screen
      {1, 2000, 100, {0, 0, 1024, 768}},
      {2, 1024, 768, {0, 0, 1025, 769}},    // exactly the screen's size still counts as fitting
      {0, 320, 240, {0, 0, 1024, 769}},     // 321 x 241 fitted (1023 x 768), one pixel more
      {2, 2048, 768, {0, 192, 1025, 577}},  // larger than the screen: fitted like mode 0
      {4, 1600, 1200, {0, 0, 1025, 769}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mode) + ": " + std::to_string(c.W) + " x " + std::to_string(c.H));
    TRandom random(5);
    const TRect bounds = DisplayPanelBounds(c.Mode, Movie(c.W, c.H), 1024, 768, random);
    EXPECT_EQ(bounds, c.Bounds) << bounds.Left << "," << bounds.Top << " " << bounds.Width() << " x "
                                << bounds.Height();
    EXPECT_EQ(random.Seed(), 5u) << "a fixed placement drew from the random source";
  }
}

TEST(DisplayPanel, OtherModesPlaceAtRandomTopFirstOrFittedLeftFirst) {
  for (uint32_t seed : {1u, 77u, 123456u}) {
    // At its size, one pixel larger, the top drawn before the left.
    TRandom random(seed), expected(seed);
    const TRect small = DisplayPanelBounds(3, Movie(640, 480), 1024, 768, random);
    const int32_t top = expected.Next(768 - 481);
    const int32_t left = expected.Next(1024 - 641);
    EXPECT_EQ(small, (TRect{left, top, left + 641, top + 481}));

    // Larger than the screen: fitted, exactly, the left drawn first.
    TRandom random2(seed), expected2(seed);
    const TRect large = DisplayPanelBounds(5, Movie(2048, 768), 1024, 768, random2);
    const TRect fit = FitRect(1024, 768, 2048, 768);
    const int32_t left2 = expected2.Next(1024 - fit.Width());
    const int32_t top2 = expected2.Next(768 - fit.Height());
    EXPECT_EQ(large, (TRect{left2, top2, left2 + fit.Width(), top2 + fit.Height()}));
    EXPECT_GE(large.Left, 0);
    EXPECT_LE(large.Bottom, 768);
  }
}

}  // namespace
}  // namespace saver
