// Gradient fill: MulDiv rounding, the style table, and each style's pixels at points worked out
// by hand from the shape rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/gradient.h"
#include "draw/region.h"

namespace saver {
namespace {

constexpr TColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}

TBitmap32 Paint(uint8_t style, int32_t w, int32_t h, TColor c0, TColor c1) {
  TBitmap32 canvas(w, h);
  GradientFill(canvas, style, c0, TRect{0, 0, w, h}, c1);
  return canvas;
}

struct TPointColour {
  int32_t X, Y;
  TColor32 Colour;
};

void ExpectPoints(const TBitmap32& b, const std::vector<TPointColour>& points) {
  for (const TPointColour& p : points) {
    const TColor32 got = b.Pixel(p.X, p.Y);
    EXPECT_EQ(got, p.Colour) << "at (" << p.X << ", " << p.Y << "): r " << int(RedComponent(got)) << " g "
                             << int(GreenComponent(got)) << " b " << int(BlueComponent(got));
  }
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
  struct TCase {
    int32_t A, B, C, Result;
  };
  const TCase cases[] = {
      {1, 100, 256, 0},     // 0.39
      {2, 100, 256, 1},     // 0.78
      {1, -255, 255, -1},   // white to black moves one step per band
      {128, 240, 255, 120}, // 120.47
      {1, 3, 2, 2},         // +1.5 -> 2
      {1, -3, 2, -2},       // -1.5 -> -2
      {-1, 3, 2, -2},
      {1, 3, -2, -2},       // a negative denominator flips the sign
      {-1, -3, -2, -2},
      {3, 1, 6, 1},         // exactly one half
      {-3, 1, 6, -1},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {2000000000, 2000000000, 2000000000, 2000000000},  // 64-bit product
      {5, 7, 0, -1},        // zero denominator
      {0, 7, 0, -1},
      {65536, 65536, 1, -1},  // result beyond 32 bits
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Result) << "MulDiv(" << c.A << ", " << c.B << ", " << c.C << ")";
}

TEST(GradientStyleTable, MapsPackageIndexesToStyles) {
  const std::pair<int32_t, uint8_t> cases[] = {{1, 1}, {2, 0},  {3, 2}, {4, 3}, {5, 4}, {6, 5},
                                               {7, 10}, {8, 12}, {0, 1}, {9, 1}, {-3, 1}};
  for (const auto& [index, style] : cases) EXPECT_EQ(GradientStyleTable(index), style) << index;
}

TEST(GradientFill, LeftToRightStepsEveryFourPixelsOn1024) {
  // Red 10 -> 250, green stays 20, blue 30 -> 0.
  const TBitmap32 b = Paint(kGradientLeftToRight, 1024, 2, Rgb(10, 20, 30), Rgb(250, 20, 0));
  ExpectPoints(b, {{0, 0, Color32(10, 20, 30)},
                   {3, 1, Color32(10, 20, 30)},
                   {4, 0, Color32(11, 20, 30)},    // 10 + MulDiv(1, 240, 255), 30 + MulDiv(1, -30, 255)
                   {256, 1, Color32(70, 20, 22)},  // step 64: +60.2 -> 60, -7.5 -> -8
                   {512, 0, Color32(130, 20, 15)}, // step 128: +120.5 -> 120, -15.06 -> -15
                   {1023, 1, Color32(250, 20, 0)}});
}

TEST(GradientFill, LeftToRightOn100SkipsEmptyBands) {
  // Band i runs from MulDiv(i, 100, 256) to MulDiv(i + 1, 100, 256): band 0 is empty, so column 0
  // shows step 1; band 255 is empty too, so the last column shows step 254 and C1 never appears.
  const TBitmap32 b = Paint(kGradientLeftToRight, 100, 3, Rgb(0, 0, 0), Rgb(255, 0, 0));
  ExpectPoints(b, {{0, 0, Color32(1, 0, 0)}, {99, 2, Color32(254, 0, 0)}, {50, 1, Color32(129, 0, 0)}});  // bands 127, 128 empty at 50
}

TEST(GradientFill, WhiteToBlackCountsDownByOne) {
  const TBitmap32 b = Paint(kGradientLeftToRight, 1024, 1, Rgb(255, 255, 255), Rgb(0, 0, 0));
  ExpectPoints(b, {{0, 0, Color32(255, 255, 255)}, {4, 0, Color32(254, 254, 254)},
                   {8, 0, Color32(253, 253, 253)}, {1023, 0, Color32(0, 0, 0)}});
}

TEST(GradientFill, TopToBottomIsTheSameOnRows) {
  const TBitmap32 b = Paint(kGradientTopToBottom, 2, 1024, Rgb(10, 20, 30), Rgb(250, 20, 0));
  ExpectPoints(b, {{1, 3, Color32(10, 20, 30)},
                   {0, 4, Color32(11, 20, 30)},
                   {1, 512, Color32(130, 20, 15)},
                   {0, 1023, Color32(250, 20, 0)}});
}

TEST(GradientFill, RectanglesShrinkByFractionalSteps) {
  // 510 x 255: the rectangle of step i is (i, 0.5 i, 510 - i, 255 - 0.5 i) truncated, exact in
  // binary. Blue counts the steps (0 -> 255 over 255 steps).
  const TBitmap32 b = Paint(kGradientRectangles, 510, 255, Rgb(0, 0, 0), Rgb(0, 0, 255));
  ExpectPoints(b, {{0, 0, Color32(0, 0, 0)},
                   {509, 254, Color32(0, 0, 0)},    // right and bottom stay outside from step 1
                   {100, 200, Color32(0, 0, 100)},  // left edge limits: i <= 100
                   {200, 100, Color32(0, 0, 200)},  // i <= 200; the top allows up to 201
                   {255, 127, Color32(0, 0, 254)}}); // step 255 is empty: C1 never shows
}

TEST(GradientFill, EllipsesEndInTheCentre) {
  // 64 x 64: the last ellipse is (32, 32, 35, 35), a 2 x 2 block of C1. Blue counts the steps.
  const TBitmap32 b = Paint(kGradientEllipses, 64, 64, Rgb(0, 0, 0), Rgb(0, 0, 155));
  ExpectPoints(b, {{32, 32, Color32(0, 0, 155)}, {33, 33, Color32(0, 0, 155)}});
  // Elsewhere a pixel has the colour of the last of the 156 ellipses that contain it.
  for (const TPoint p : {TPoint{0, 0}, TPoint{0, 32}, TPoint{10, 10}, TPoint{20, 32}, TPoint{40, 50},
                         TPoint{63, 63}, TPoint{30, 34}}) {
    double x1 = -16, x2 = 84, y1 = -16, y2 = 84;
    const double sx = 48.0 / 155;
    int32_t last = -1;
    for (int32_t i = 0; i <= 155; ++i) {
      x1 += sx, x2 -= sx, y1 += sx, y2 -= sx;
      if (TRegion::Ellipse(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)).Contains(p.X, p.Y)) last = i;
    }
    const TColor32 want = last < 0 ? kBlack32 : Color32(0, 0, uint8_t(last));
    EXPECT_EQ(b.Pixel(p.X, p.Y), want) << p.X << "," << p.Y;
  }
  // The steps grow toward the centre along the middle row.
  for (int32_t x = 1; x <= 32; ++x) EXPECT_GE(BlueComponent(b.Pixel(x, 32)), BlueComponent(b.Pixel(x - 1, 32)));
}

TEST(GradientFill, MirroredStylesMeetInTheMiddle) {
  // Red 0 -> 200; D = H div 2 (W div 2).
  const TColor c0 = Rgb(0, 0, 0), c1 = Rgb(200, 0, 0);
  const auto red = [](uint8_t r) { return Color32(r, 0, 0); };
  // H = 5: D = 2, rows 0 4 step 0, rows 1 3 step 1, row 2 step 2.
  ExpectPoints(Paint(kGradientMirrorTopBottom, 3, 5, c0, c1),
               {{0, 0, red(0)}, {1, 1, red(100)}, {2, 2, red(200)}, {0, 3, red(100)}, {1, 4, red(0)}});
  // H = 4: step 2 paints rows 2 and 1, so both middle rows are C1.
  ExpectPoints(Paint(kGradientMirrorTopBottom, 3, 4, c0, c1),
               {{0, 0, red(0)}, {0, 1, red(200)}, {0, 2, red(200)}, {0, 3, red(0)}});
  // H = 768: 385 steps per half; step 382 of 384 is 198.96 -> 199.
  ExpectPoints(Paint(kGradientMirrorTopBottom, 2, 768, c0, c1),
               {{0, 0, red(0)}, {1, 767, red(0)}, {0, 382, red(199)}, {0, 385, red(199)},
                {0, 383, red(200)}, {1, 384, red(200)}});
  // Columns: the same with W = 5 and W = 4.
  ExpectPoints(Paint(kGradientMirrorLeftRight, 5, 2, c0, c1),
               {{0, 0, red(0)}, {1, 1, red(100)}, {2, 0, red(200)}, {3, 1, red(100)}, {4, 0, red(0)}});
  ExpectPoints(Paint(kGradientMirrorLeftRight, 4, 2, c0, c1),
               {{0, 0, red(0)}, {1, 1, red(200)}, {2, 0, red(200)}, {3, 1, red(0)}});
}

TEST(GradientFill, OnePixelThinMirroredStylesShowTheStartColour) {
  // D = 0 there; step 0 is C0 (MulDiv's -1 would turn black into white).
  ExpectPoints(Paint(kGradientMirrorTopBottom, 3, 1, Rgb(0, 0, 0), Rgb(200, 100, 50)),
               {{0, 0, Color32(0, 0, 0)}, {2, 0, Color32(0, 0, 0)}});
  ExpectPoints(Paint(kGradientMirrorLeftRight, 1, 3, Rgb(7, 8, 9), Rgb(200, 100, 50)),
               {{0, 0, Color32(7, 8, 9)}, {0, 2, Color32(7, 8, 9)}});
}

TEST(GradientFill, TriangleFansStepAlongTheEdges) {
  // 8 x 8, centre (4, 4); green counts the steps. Pixel (0, 0) belongs to the top fan's step 15,
  // the first whose piece (1, 0) leaves the corner; (0, 4) to the left fan's step 143 (ya = 4,
  // yb = 5); the centre to the right fan's step 111 (edge rows 4..5).
  const TBitmap32 b = Paint(kGradientTriangleFans, 8, 8, Rgb(0, 0, 0), Rgb(0, 255, 0));
  ExpectPoints(b, {{0, 0, Color32(0, 15, 0)}, {0, 4, Color32(0, 143, 0)}, {4, 4, Color32(0, 111, 0)}});
}

TEST(GradientFill, DiagonalQuadrilateralsKeepEarlyStepsInTheCorners) {
  // 8 x 8: the moving corners are (k, k) and (8 - k, 8 - k) with k = MulDiv(i, 4, 255). From
  // k = 1 on, row 0 holds only the point (8, 0), so the top row keeps the last step with k = 0
  // (i = 31); (7, 1) is last inside at k = 3, whose last step is 223.
  const TBitmap32 b = Paint(kGradientDiagonal, 8, 8, Rgb(0, 0, 0), Rgb(0, 255, 0));
  ExpectPoints(b, {{0, 0, Color32(0, 31, 0)}, {7, 0, Color32(0, 31, 0)}, {7, 1, Color32(0, 223, 0)}});
}

TEST(GradientFill, EqualColoursGiveAPlainFillInEveryStyle) {
  const TColor colour = Rgb(12, 200, 99);
  for (uint8_t style : {kGradientLeftToRight, kGradientTopToBottom, kGradientEllipses, kGradientRectangles,
                        kGradientMirrorTopBottom, kGradientMirrorLeftRight, kGradientTriangleFans,
                        kGradientDiagonal}) {
    const TBitmap32 b = Paint(style, 160, 120, colour, colour);
    int64_t other = 0;
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 160; ++x) other += b.Pixel(x, y) != Color32(12, 200, 99);
    EXPECT_EQ(other, 0) << "style " << int(style);
  }
}

TEST(GradientFill, LayeredPaintingEqualsPaintingInOrder) {
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 3}, {7, 5}, {33, 17}, {64, 64}, {257, 101}, {90, 301}};
  for (uint8_t style : {kGradientLeftToRight, kGradientTopToBottom, kGradientEllipses, kGradientRectangles,
                        kGradientMirrorTopBottom, kGradientMirrorLeftRight, kGradientTriangleFans,
                        kGradientDiagonal}) {
    for (const auto& [w, h] : sizes) {
      TBitmap32 layered(w, h), inOrder(w, h);
      GradientFill(layered, style, Rgb(250, 3, 128), TRect{0, 0, w, h}, Rgb(5, 240, 77), TGradientPainting::Layered);
      GradientFill(inOrder, style, Rgb(250, 3, 128), TRect{0, 0, w, h}, Rgb(5, 240, 77), TGradientPainting::InOrder);
      EXPECT_TRUE(layered == inOrder) << "style " << int(style) << " at " << w << " x " << h;
    }
  }
}

TEST(GradientFill, PaintsOnlyFromTheOriginToRightBottom) {
  TBitmap32 canvas(30, 20);
  canvas.Clear(Color32(1, 2, 3));
  // Left and top of the rectangle are ignored: the area is (0, 0, 20, 10).
  GradientFill(canvas, kGradientTopToBottom, Rgb(50, 60, 70), TRect{5, 5, 20, 10}, Rgb(50, 60, 70));
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x)
      ASSERT_EQ(canvas.Pixel(x, y), (x < 20 && y < 10) ? Color32(50, 60, 70) : Color32(1, 2, 3)) << x << "," << y;
  // A canvas smaller than the area takes the part that fits.
  TBitmap32 small(4, 3);
  GradientFill(small, kGradientLeftToRight, Rgb(0, 0, 0), TRect{0, 0, 1024, 768}, Rgb(255, 0, 0));
  ExpectPoints(small, {{0, 0, Color32(0, 0, 0)}, {3, 2, Color32(0, 0, 0)}});
  // An empty area paints nothing.
  GradientFill(small, kGradientLeftToRight, Rgb(9, 9, 9), TRect{0, 0, 0, 3}, Rgb(9, 9, 9));
  EXPECT_EQ(small.Pixel(0, 0), Color32(0, 0, 0));
}

TEST(GradientFill, PaintedInPlaceOrOffTheCanvasTheSame) {
  // A canvas of the gradient's size is painted in place, a larger one gets a copy: same pixels.
  for (uint8_t style : {kGradientLeftToRight, kGradientTopToBottom, kGradientEllipses, kGradientRectangles,
                        kGradientMirrorTopBottom, kGradientMirrorLeftRight, kGradientTriangleFans, kGradientDiagonal}) {
    const TBitmap32 exact = Paint(style, 97, 61, Rgb(200, 30, 90), Rgb(10, 220, 40));
    TBitmap32 larger(120, 70);
    larger.Clear(Color32(1, 2, 3));
    GradientFill(larger, style, Rgb(200, 30, 90), TRect{0, 0, 97, 61}, Rgb(10, 220, 40));
    for (int32_t y = 0; y < 70; ++y)
      for (int32_t x = 0; x < 120; ++x)
        ASSERT_EQ(larger.Pixel(x, y), x < 97 && y < 61 ? exact.Pixel(x, y) : Color32(1, 2, 3))
            << int(style) << ": " << x << "," << y;
  }
}

TEST(GradientFill, ColourValuesKeepOnlyTheirLowThreeBytes) {
  // A system colour code (button face) is not resolved: its low byte is red 15.
  ExpectPoints(Paint(kGradientTopToBottom, 2, 2, TColor(0x8000000F), TColor(0x8000000F)),
               {{0, 0, Color32(15, 0, 0)}, {1, 1, Color32(15, 0, 0)}});
  // An unknown style paints nothing on the black work surface.
  ExpectPoints(Paint(7, 3, 3, Rgb(9, 9, 9), Rgb(9, 9, 9)), {{1, 1, kBlack32}});
}

}  // namespace
}  // namespace saver
