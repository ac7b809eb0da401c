// Fitting pictures into the frame: the worked cases of every size mode.
#include <gtest/gtest.h>

#include <cstdint>

#include "slideshow/fitting.h"

namespace saver {
namespace {

TEST(FitRectTest, WorkedCases) {
  struct Case {
    int32_t aw, ah, pw, ph;
    TRect expected;
  };
  const std::vector<Case> cases = {
      {800, 600, 333, 250, {0, 0, 799, 600}},        // 799.2 rounds to 799
      {1024, 768, 2048, 1024, {0, 128, 1024, 640}},  // wider than the area
      {1024, 768, 0, 10, {0, 0, 1024, 768}},         // a zero gives the whole area
      {100, 100, 50, 100, {25, 0, 75, 100}},
      {10, 10, 4, 5, {1, 0, 9, 10}},                 // 8 exactly
      {10, 4, 5, 2, {0, 0, 10, 4}},                  // equal ratios take the width branch
      {7, 7, 2, 1, {0, 1, 7, 5}},                    // 3.5 rounds to the even 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.aw << "x" << c.ah << " " << c.pw << "x" << c.ph);
    EXPECT_EQ(FitRect(c.aw, c.ah, c.pw, c.ph), c.expected);
  }
}

TEST(TargetRectTest, BySizeMode) {
  TRandom random{7};
  struct Case {
    int32_t mode, W, H, w, h;
    TRect expected;
  };
  const std::vector<Case> cases = {
      {0, 1024, 768, 400, 300, {0, 0, 1024, 768}},     // equal ratios: the second branch
      {0, 1280, 1024, 333, 500, {300, 0, 980, 1024}},  // S = 681, two halves of 340
      {1, 1024, 768, 10, 10, {0, 0, 1024, 768}},
      {2, 1024, 768, 1000, 500, {12, 134, 1012, 634}},
      {4, 1024, 768, 1000, 500, {12, 134, 1012, 634}},  // not too big: centred
      {4, 1024, 768, 2048, 1024, {0, 128, 1024, 640}},  // too big: fitted
      {3, 1024, 768, 1024, 768, {0, 0, 1024, 768}},     // Random(0) is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    EXPECT_EQ(TargetRect(c.mode, c.W, c.H, c.w, c.h, random), c.expected);
  }
}

TEST(TargetRectTest, RandomPositionsStayInTheirRanges) {
  TRandom random{7};
  for (int i = 0; i < 200; ++i) {
    // Mode 3, smaller picture: anywhere inside.
    TRect r = TargetRect(3, 100, 80, 30, 20, random);
    EXPECT_GE(r.Left, 0);
    EXPECT_LT(r.Left, 70);
    EXPECT_GE(r.Top, 0);
    EXPECT_LT(r.Top, 60);
    EXPECT_EQ(r.Width(), 30);
    // Mode 3, larger picture: a random part of it.
    r = TargetRect(3, 100, 80, 130, 90, random);
    EXPECT_LE(r.Left, 0);
    EXPECT_GT(r.Left, -30);
    EXPECT_LE(r.Top, 0);
    EXPECT_GT(r.Top, -10);
    // Mode 5, too big: fitted, then moved at random within twice its margin.
    r = TargetRect(5, 100, 80, 200, 80, random);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LT(r.Top, 40);
    // Any other mode: fitted, then moved the same way.
    r = TargetRect(9, 100, 80, 40, 80, random);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_GE(r.Left, 0);
    EXPECT_LT(r.Left, 60);
  }
}

TEST(ComposePictureTest, AnOpaquePictureGivesWhatItsLayerOverTheFrameGives) {
  // The picture drawn into a transparent frame-sized layer, and the layer blended over the frame:
  // the way a masked or translucent picture is composed, and the reference for opaque ones.
  const auto layered = [](TBitmap32 picture, TBitmap32 frame, const TRect& rect) {
    picture.ResetAlpha(255);
    picture.DrawMode = TDrawMode::dmBlend;
    TBitmap32 layer(frame.Width(), frame.Height());
    layer.DrawScaled(rect, picture.BoundsRect(), picture);
    layer.DrawMode = TDrawMode::dmBlend;
    frame.Draw(0, 0, layer);
    return frame;
  };
  TBitmap32 picture(37, 23);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, seed = seed * 1664525u + 1013904223u);
  TBitmap32 frame(64, 48);
  for (int32_t y = 0; y < frame.Height(); ++y)
    for (int32_t x = 0; x < frame.Width(); ++x) frame.SetPixel(x, y, Color32(uint8_t(x * 4), uint8_t(y * 5), 77));
  const TRect rects[] = {{0, 0, 64, 48}, {5, 3, 42, 26}, {10, 7, 20, 12}, {-9, -4, 50, 60}, {40, 30, 90, 80}};
  for (const TRect& rect : rects) {
    TBitmap32 direct = frame, copy = picture;
    ComposePicture(copy, direct, rect, true, nullptr);
    EXPECT_TRUE(direct == layered(picture, frame, rect)) << rect.Left << "," << rect.Top << "," << rect.Right;
  }
}

TEST(ComposePictureTest, MaskGivesOpacityAndTheBackgroundStaysOutside) {
  TBitmap32 frame(8, 4);
  frame.Clear(Color32(0, 0, 255));
  TBitmap32 picture(4, 4);
  picture.Clear(Color32(255, 0, 0));
  TBitmap32 mask(4, 4);
  mask.Clear(kWhite32);
  for (int32_t y = 0; y < 4; ++y) mask.SetPixel(0, y, kBlack32);  // hides the first column
  ComposePicture(picture, frame, TRect{2, 0, 6, 4}, true, &mask);
  for (int32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(frame.Pixel(0, y), Color32(0, 0, 255)) << "outside the rectangle";
    EXPECT_EQ(frame.Pixel(2, y) & 0xFFFFFF, 0x0000FFu) << "black mask column";
    EXPECT_EQ(frame.Pixel(4, y) & 0xFFFFFF, 0xFF0000u) << "white mask";
  }
  // An empty mask hides the whole picture.
  TBitmap32 empty;
  frame.Clear(Color32(0, 0, 255));
  ComposePicture(picture, frame, TRect{2, 0, 6, 4}, true, &empty);
  EXPECT_EQ(frame.Pixel(3, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST(PlaceOnAreaTest, EachAnchor) {
  struct TCase {
    int32_t Code;
    TRect Expected;
  };
  // A 100 x 50 item on a 1024 x 768 area, margins 10 and 20.
  const TCase cases[] = {
      {0, {10, 20, 110, 70}},      {1, {914, 20, 1014, 70}},   {2, {472, 20, 572, 70}},
      {3, {10, 698, 110, 748}},    {4, {914, 698, 1014, 748}}, {5, {472, 698, 572, 748}},
      {6, {472, 379, 572, 429}},   {7, {472, 379, 572, 429}},  {255, {472, 379, 572, 429}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PlaceOnArea(1024, 768, 100, 50, c.Code, 10, 20), c.Expected) << "code " << c.Code;
  }
}

TEST(PlaceOnAreaTest, CentringTruncatesTowardZero) {
  EXPECT_EQ(PlaceOnArea(800, 600, 101, 10, 2, 0, 0).Left, 349);
  // An item larger than the area: (100 - 103) div 2 = -1 and (100 - 105) div 2 = -2, not -2, -3.
  EXPECT_EQ(PlaceOnArea(100, 100, 103, 105, 6, 0, 0), (TRect{-1, -2, 102, 103}));
  EXPECT_EQ(PlaceOnArea(100, 100, 103, 105, 6, -4, 3), (TRect{-5, 1, 98, 106}));
}

TEST(PlaceOnAreaTest, MarginsFromAPackageCannotOverflow) {
  // Margins near the 32-bit limits: the rectangle keeps its size and lands as far out as a
  // rectangle can, instead of wrapping around onto the screen.
  const TRect right = PlaceOnArea(1024, 768, 100, 50, 1, INT32_MIN, 0);
  EXPECT_EQ(right.Right, INT32_MAX);
  EXPECT_EQ(right.Width(), 100);
  const TRect left = PlaceOnArea(1024, 768, 100, 50, 0, INT32_MIN, INT32_MAX);
  EXPECT_EQ(left.Left, INT32_MIN);
  EXPECT_EQ(left.Bottom, INT32_MAX);
  EXPECT_EQ(left.Height(), 50);
  // Centred: the margin is added to the centred place, (768 - 50) div 2 = 359.
  const TRect centre = PlaceOnArea(1024, 768, 100, 50, 6, INT32_MAX, INT32_MIN);
  EXPECT_EQ(centre.Right, INT32_MAX);
  EXPECT_EQ(centre.Top, INT32_MIN + 359);
}

}  // namespace
}  // namespace saver
