// TBitmap32: layout, access, fills, plain and blended draws, CopyRect and clipping.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "draw/bitmap32.h"

namespace saver {
namespace {

// A bitmap whose every pixel differs: the colour encodes the position, alpha varies too.
TBitmap32 Numbered(int32_t w, int32_t h, uint32_t salt = 0) {
  // Red, green and alpha wrap at 256 and move with the salt, while blue is x + y alone. With salt
  // 3, pixel (2, 1) is red 17, green 16, blue 3, alpha 82.
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 7 + salt), uint8_t(y * 13 + salt), uint8_t(x + y), uint8_t(x * 31 + y * 17 + salt)));
  return b;
}

TEST(Bitmap32Test, StoresBlueGreenRedAlphaRowsTopToBottom) {
  TBitmap32 b(3, 2);
  b.SetPixel(1, 1, Color32(0x11, 0x22, 0x33, 0x44));
  const auto* bytes = reinterpret_cast<const uint8_t*>(b.Bits());
  // Rows follow each other without padding, so pixel (1, 1) of a bitmap 3 wide is number 4 and
  // starts at byte 16.
  const size_t at = (1 * 3 + 1) * 4;
  EXPECT_EQ(bytes[at + 0], 0x33);  // blue
  EXPECT_EQ(bytes[at + 1], 0x22);  // green
  EXPECT_EQ(bytes[at + 2], 0x11);  // red
  EXPECT_EQ(bytes[at + 3], 0x44);  // alpha
  EXPECT_EQ(b.ScanLine(1), b.Bits() + 3);
  EXPECT_EQ(b.Pixel(1, 1), 0x44112233u);
}

// A zero or negative side empties both sides, so 0 x 5 reports 0 x 0. The bitmap is white before
// the resize, so pixels left over from the old size would show as nonzero.
TEST(Bitmap32Test, SizesAndClearsToTransparentBlack) {
  struct TCase { int32_t W, H, ExpectW, ExpectH; };
  for (const TCase c : {TCase{4, 3, 4, 3}, TCase{0, 5, 0, 0}, TCase{5, 0, 0, 0}, TCase{-2, 4, 0, 0}, TCase{1, 1, 1, 1}}) {
    TBitmap32 b(9, 9);
    b.Clear(kWhite32);
    b.SetSize(c.W, c.H);
    EXPECT_EQ(b.Width(), c.ExpectW);
    EXPECT_EQ(b.Height(), c.ExpectH);
    EXPECT_EQ(b.Empty(), c.ExpectW == 0);
    for (int32_t i = 0; i < c.ExpectW * c.ExpectH; ++i) ASSERT_EQ(b.Bits()[i], 0u);
  }
}

TEST(Bitmap32Test, SafeAccessOutsideReadsZeroAndDropsWrites) {
  TBitmap32 b(4, 3);
  b.Clear(kWhite32);
  // One step past each edge, then the extreme coordinates, where an index computed before the
  // bounds check would overflow.
  for (const TPoint p : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{4, 0}, TPoint{0, 3}, TPoint{INT32_MIN, INT32_MAX}}) {
    EXPECT_EQ(b.PixelS(p.X, p.Y), 0u);
    b.SetPixelS(p.X, p.Y, kBlack32);
  }
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(b.Bits()[i], kWhite32);
  // The last valid pixel is still written, so the bounds check does not cut off the right column
  // or the bottom row.
  b.SetPixelS(3, 2, kBlack32);
  EXPECT_EQ(b.PixelS(3, 2), kBlack32);
}

// Right and Bottom are exclusive. {-5, -5, 2, 1} leaves columns 0 and 1 of row 0, so 2 pixels; {3,
// 2, 100, 100} leaves 3 x 3 = 9 of the 6 x 5 bitmap. A rectangle with its sides swapped paints
// nothing.
TEST(Bitmap32Test, FillRectIsClipped) {
  struct TCase { TRect Rect; int32_t Painted; };
  const TCase cases[] = {
      {{1, 1, 3, 3}, 4}, {{-5, -5, 2, 1}, 2}, {{3, 2, 100, 100}, 9}, {{-10, 0, -1, 4}, 0},
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 30}, {{3, 3, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    TBitmap32 b(6, 5);
    b.FillRect(c.Rect, kWhite32);
    int32_t painted = 0;
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        // The unclipped rectangle decides for each pixel, so the check does not rest on the
        // clipping under test.
        const bool inside = x >= c.Rect.Left && x < c.Rect.Right && y >= c.Rect.Top && y < c.Rect.Bottom;
        EXPECT_EQ(b.Pixel(x, y), inside ? kWhite32 : 0u);
        painted += inside;
      }
    EXPECT_EQ(painted, c.Painted);
  }
}

TEST(Bitmap32Test, ResetAlphaKeepsColours) {
  TBitmap32 b = Numbered(5, 4);
  const TBitmap32 before = b;
  b.ResetAlpha();
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(b.Bits()[i], before.Bits()[i] | 0xFF000000u);
  // The second call replaces the 255 set by the first, and the colours must still be those from
  // before both calls.
  b.ResetAlpha(7);
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(b.Bits()[i], (before.Bits()[i] & 0xFFFFFFu) | 0x07000000u);
}

// What an opaque draw must do, pixel by pixel.
TBitmap32 ModelOpaqueDraw(TBitmap32 dst, int32_t x, int32_t y, const TRect& srcRect, const TBitmap32& src) {
  // The destination is taken by value, so the caller's bitmap stays as it was and can then be
  // given to the real Draw.
  const TBitmap32 from = src;
  // Only the reading range is clipped. Offsets are still measured from the unclipped srcRect, so
  // with source {-2, -3, 4, 9} drawn at (0, 0) source pixel (0, 0) lands on (2, 3).
  const TRect s = IntersectRect(srcRect, src.BoundsRect());
  // The 64-bit counters keep the offsets exact at the extremes: with x and srcRect.Left both
  // INT32_MIN, column 0 gives INT32_MIN + (0 - INT32_MIN) = 0, while the difference alone would
  // overflow 32 bits.
  for (int64_t sy = s.Top; sy < s.Bottom; ++sy)
    for (int64_t sx = s.Left; sx < s.Right; ++sx) {
      const int64_t dx = x + (sx - srcRect.Left), dy = y + (sy - srcRect.Top);
      if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) continue;
      dst.SetPixel(int32_t(dx), int32_t(dy), from.Pixel(int32_t(sx), int32_t(sy)));
    }
  return dst;
}

TEST(Bitmap32Test, OpaqueDrawCopiesPixelsWithAlphaAndClips) {
  const TBitmap32 src = Numbered(7, 5, 3);
  struct TCase { int32_t X, Y; TRect Src; };
  const TCase cases[] = {
      {2, 1, {0, 0, 7, 5}},        {-3, -2, {0, 0, 7, 5}},      {6, 4, {0, 0, 7, 5}},
      {-7, 0, {0, 0, 7, 5}},       {10, 10, {0, 0, 7, 5}},      {1, 1, {2, 1, 5, 4}},
      {0, 0, {-2, -3, 4, 9}},      {3, 2, {5, 3, 40, 40}},      {INT32_MAX - 2, 0, {0, 0, 7, 5}},
      {INT32_MIN, INT32_MIN, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}, {0, 0, {4, 4, 2, 2}},
  };
  for (const auto& c : cases) {
    TBitmap32 dst(8, 6);
    // A half-transparent, coloured background shows both a pixel wrongly written outside the clip
    // and one wrongly blended inside it.
    dst.Clear(0x80402010u);
    const TBitmap32 expect = ModelOpaqueDraw(dst, c.X, c.Y, c.Src, src);
    dst.Draw(c.X, c.Y, c.Src, src);
    EXPECT_TRUE(dst == expect) << "at " << c.X << "," << c.Y << " src " << c.Src.Left << "," << c.Src.Top;
  }
  TBitmap32 dst(8, 6);
  // Without a source rectangle the whole source is drawn. Its pixel (0, 0) has alpha 3, so a blend
  // onto the empty destination would give a clearly different value.
  dst.Draw(1, 1, src);
  EXPECT_TRUE(dst == ModelOpaqueDraw(TBitmap32(8, 6), 1, 1, src.BoundsRect(), src));
  EXPECT_EQ(dst.Pixel(1, 1), src.Pixel(0, 0));  // alpha copied as is, not blended
}

// The source rectangle starts at (1, 1), so the four targets shift the pixels by (0, 0), (-2, -2),
// (+1, -1) and (-1, +1). Between them the overlap runs both ways along rows and columns, and a
// copy in one fixed order would read pixels it had already overwritten.
TEST(Bitmap32Test, DrawOntoItselfActsAsFromACopy) {
  for (const TPoint at : {TPoint{1, 1}, TPoint{-1, -1}, TPoint{2, 0}, TPoint{0, 2}}) {
    for (const TDrawMode mode : {TDrawMode::dmOpaque, TDrawMode::dmBlend}) {
      TBitmap32 b = Numbered(9, 7);
      // Mode and master alpha are set before the copies are taken, so the expected and the tested
      // draw work with the same settings.
      b.DrawMode = mode;
      b.MasterAlpha = 200;
      TBitmap32 expect = b;
      const TBitmap32 copy = b;
      expect.Draw(at.X, at.Y, TRect{1, 1, 8, 6}, copy);
      b.Draw(at.X, at.Y, TRect{1, 1, 8, 6}, b);
      EXPECT_TRUE(b == expect);
    }
  }
}

TEST(Bitmap32Test, BlendMixesByAlphaTimesMasterAlpha) {
  struct TCase { TColor32 Src, Dst; uint8_t Master; TColor32 Expect; };
  const TCase cases[] = {
      // a = 128: 0 + 200 * 128 / 255 = 100.4, 50 + 50 * 128 / 255 = 75.1, 250 - 200 * 128 / 255 = 149.6
      {Color32(200, 100, 50), Color32(0, 50, 250), 128, Color32(100, 75, 150)},
      {Color32(255, 255, 255), Color32(0, 0, 0), 255, Color32(255, 255, 255)},
      {Color32(255, 255, 255, 0), Color32(1, 2, 3, 4), 255, Color32(1, 2, 3, 4)},      // transparent source
      {Color32(9, 9, 9), Color32(1, 2, 3, 4), 0, Color32(1, 2, 3, 4)},                 // master 0
      // a = 128 * 128 / 255 = 64: 255 * 64 / 255 = 64; destination alpha 0 becomes 64.
      {Color32(255, 0, 0, 128), Color32(0, 0, 0, 0), 128, Color32(64, 0, 0, 64)},
      // an opaque destination stays opaque under a half-transparent source
      {Color32(0, 0, 0, 128), Color32(255, 255, 255, 255), 255, Color32(127, 127, 127, 255)},
  };
  for (const auto& c : cases) {
    TBitmap32 src(1, 1), dst(1, 1);
    src.SetPixel(0, 0, c.Src);
    dst.SetPixel(0, 0, c.Dst);
    // The source bitmap decides how it is drawn; the destination's own mode is left at its
    // default.
    src.DrawMode = TDrawMode::dmBlend;
    src.MasterAlpha = c.Master;
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), c.Expect) << std::hex << c.Src << " over " << c.Dst;
  }
}

// Every channel within 1 of the exact dst + (src - dst) * a / 255, whatever the row length.
TEST(Bitmap32Test, BlendIsWithinOneOfTheExactMix) {
  // The fixed seed makes each run use the same pixels, so a failure can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 40; ++round) {
    // Widths run from 1 to 67, which covers very short rows and many different remainders for code
    // that handles several pixels at a time.
    const int32_t w = int32_t(rng() % 67) + 1;
    TBitmap32 src(w, 3), dst(w, 3);
    for (int32_t i = 0; i < w * 3; ++i) {
      src.Bits()[i] = rng();
      dst.Bits()[i] = rng();
    }
    src.DrawMode = TDrawMode::dmBlend;
    src.MasterAlpha = uint8_t(rng());
    // The draw overwrites dst, and the exact mix needs the old values.
    const TBitmap32 before = dst;
    dst.Draw(0, 0, src);
    for (int32_t i = 0; i < w * 3; ++i) {
      const TColor32 s = src.Bits()[i], d = before.Bits()[i], r = dst.Bits()[i];
      // The two alphas are combined in integers and cut down before the mix: 200 * 100 / 255 gives
      // 78, not 78.4. Dividing as doubles here would move the reference away from that rule.
      const double a = double(AlphaComponent(s) * src.MasterAlpha / 255);
      // Shifts 0, 8 and 16 visit blue, green and red. Alpha follows another formula and is checked
      // after the loop.
      for (int shift = 0; shift < 24; shift += 8) {
        const double sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        ASSERT_LE(std::abs(double((r >> shift) & 0xFF) - (dc + (sc - dc) * a / 255)), 1.0);
      }
      const double da = AlphaComponent(d);
      // The source covers a share of what was still transparent: da = 100 and a = 51 give 100 + 51
      // * 155 / 255 = 131.
      ASSERT_LE(std::abs(double(AlphaComponent(r)) - (da + a * (255 - da) / 255)), 1.0);
    }
  }
}

TEST(Bitmap32Test, CopyRectCopiesPlainlyWhenSizesMatch) {
  TBitmap32 src = Numbered(6, 5, 1);
  src.DrawMode = TDrawMode::dmBlend;  // ignored: CopyRect never blends
  src.MasterAlpha = 10;
  TBitmap32 dst(8, 8);
  dst.Clear(kWhite32);
  dst.CopyRect(TRect{2, 3, 6, 6}, src, TRect{1, 1, 5, 4});
  // The expected picture starts from a fresh white bitmap, since dst has already been changed.
  // Both rectangles are 4 x 3, so the model's unscaled copy applies.
  EXPECT_TRUE(dst == ModelOpaqueDraw([] { TBitmap32 b(8, 8); b.Clear(kWhite32); return b; }(), 2, 3,
                                     TRect{1, 1, 5, 4}, src));
}

TEST(Bitmap32Test, CopyRectStretchesByPixelCentres) {
  TBitmap32 src(4, 2);
  for (int32_t x = 0; x < 4; ++x) {
    // The tens give the row and the units the column, so a wrong value in a failure names the
    // source pixel that was taken.
    src.SetPixel(x, 0, TColor32(10 + x));
    src.SetPixel(x, 1, TColor32(20 + x));
  }
  // Up by 2: every source pixel becomes a 2 x 2 block.
  TBitmap32 up(8, 4);
  up.CopyRect(up.BoundsRect(), src, src.BoundsRect());
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(up.Pixel(x, y), src.Pixel(x / 2, y / 2));
  // Down by 2: pixel i takes source pixel floor((i + 0.5) * 2) = 2 i + 1.
  TBitmap32 down(2, 1);
  // The rows halve as well: floor(0.5 * 2) = 1 picks the lower row, hence 21 and 23 rather than 11
  // and 13.
  down.CopyRect(down.BoundsRect(), src, src.BoundsRect());
  EXPECT_EQ(down.Pixel(0, 0), 21u);
  EXPECT_EQ(down.Pixel(1, 0), 23u);
  // 4 -> 3: centres at 0.67, 2.0, 3.33 take pixels 0, 2, 3.
  TBitmap32 three(3, 1);
  three.CopyRect(three.BoundsRect(), src, TRect{0, 0, 4, 1});
  EXPECT_EQ(three.Pixel(0, 0), 10u);
  EXPECT_EQ(three.Pixel(1, 0), 12u);
  EXPECT_EQ(three.Pixel(2, 0), 13u);
}

// A destination pixel is written only if its centre maps to an existing source pixel. In the
// second case 8 source columns shrink to 4, with samples at -3, -1, 1 and 3; the last two exist,
// so 2 columns of 4 rows give 8.
TEST(Bitmap32Test, CopyRectOutsideEitherBitmapWritesOnlyWhatExists) {
  TBitmap32 src(4, 4);
  src.Clear(kBlack32);
  struct TCase { TRect Dst, Src; int32_t Painted; };
  const TCase cases[] = {
      {{-2, -2, 2, 2}, {0, 0, 4, 4}, 4},             // destination partly outside
      {{0, 0, 4, 4}, {-4, 0, 4, 4}, 8},              // source partly outside: its right half lands right
      {{0, 0, 4, 4}, {10, 10, 14, 14}, 0},           // source wholly outside
      {{50, 50, 60, 60}, {0, 0, 4, 4}, 0},           // destination wholly outside
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 4, 4}, 36},
      {{0, 0, 6, 6}, {INT32_MIN, 0, INT32_MAX, 4}, 0},  // centres map far outside the source
      {{4, 4, 0, 0}, {0, 0, 4, 4}, 0},               // empty destination
  };
  for (const auto& c : cases) {
    TBitmap32 dst(6, 6);
    dst.Clear(kWhite32);
    dst.CopyRect(c.Dst, src, c.Src);
    int32_t painted = 0;
    for (int32_t i = 0; i < 36; ++i) painted += dst.Bits()[i] == kBlack32;
    EXPECT_EQ(painted, c.Painted) << c.Dst.Left << "," << c.Src.Left;
  }
  TBitmap32 dst(4, 4);
  dst.Clear(kWhite32);
  // The count above cannot tell which half was painted, so this repeats the case and looks at the
  // border: pixel 1 samples column -1 and stays white, pixel 2 samples column 1.
  dst.CopyRect(TRect{0, 0, 4, 4}, src, TRect{-4, 0, 4, 4});
  EXPECT_EQ(dst.Pixel(1, 0), kWhite32);
  EXPECT_EQ(dst.Pixel(2, 0), kBlack32);
}

// Both rectangles are 7 x 4, so each sample falls exactly on a pixel centre and even the bilinear
// filter must not soften or round anything.
TEST(Bitmap32Test, DrawScaledWithEqualSizesCopiesExactly) {
  const TBitmap32 src = Numbered(9, 6, 5);
  for (const TResampler r : {TResampler::Nearest, TResampler::Bilinear}) {
    TBitmap32 dst(12, 12);
    dst.DrawScaled(TRect{2, 3, 9, 7}, TRect{1, 1, 8, 5}, src, r);
    EXPECT_TRUE(dst == ModelOpaqueDraw(TBitmap32(12, 12), 2, 3, TRect{1, 1, 8, 5}, src));
  }
}

TEST(Bitmap32Test, BilinearUpscaleInterpolatesBetweenPixelCentres) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, Color32(0, 0, 0, 255));
  src.SetPixel(1, 0, Color32(128, 128, 128, 255));
  TBitmap32 dst(8, 1);
  // No resampler is named, so this also fixes bilinear as the default. Pixel 2 has its centre at
  // 2.5 * 2 / 8 = 0.625, which is 0.125 past the first source centre: 0.125 * 128 = 16.
  dst.DrawScaled(dst.BoundsRect(), src.BoundsRect(), src);
  // Centres at source positions 0.125 .. 1.875; the two outer pixels on each side repeat the edge.
  const int expect[8] = {0, 0, 16, 48, 80, 112, 128, 128};
  for (int32_t x = 0; x < 8; ++x) {
    EXPECT_NEAR(RedComponent(dst.Pixel(x, 0)), expect[x], 1) << x;
    EXPECT_EQ(AlphaComponent(dst.Pixel(x, 0)), 255);
  }
}

// The comparison is exact, alpha included: filter weights that did not add up to a whole would
// darken or lighten the flat colour.
TEST(Bitmap32Test, BilinearKeepsAFlatColourFlatAtEveryScale) {
  TBitmap32 src(37, 23);
  src.Clear(Color32(12, 200, 99, 180));
  for (const TRect r : {TRect{0, 0, 200, 150}, TRect{0, 0, 5, 3}, TRect{0, 0, 1, 1}, TRect{3, 1, 40, 9}}) {
    // The bitmap ends where the target rectangle ends, and the loops start at its left and top, so
    // the unpainted margin of the last rectangle is not compared.
    TBitmap32 dst(r.Right, r.Bottom);
    dst.DrawScaled(r, src.BoundsRect(), src);
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) ASSERT_EQ(dst.Pixel(x, y), Color32(12, 200, 99, 180));
  }
}

// Thin bright lines in every 8-pixel block, scaled down by 8: a plain bilinear sample would
// land on them and give white; the halving first averages them away to about a quarter.
TEST(Bitmap32Test, LargeReductionsAverageInsteadOfAliasing) {
  TBitmap32 src(64, 64);
  src.Clear(kBlack32);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      if (x % 8 == 3 || x % 8 == 4) src.SetPixel(x, y, kWhite32);
  TBitmap32 dst(8, 8);
  dst.DrawScaled(dst.BoundsRect(), src.BoundsRect(), src);
  // Two white columns in eight give 255 * 2 / 8 = 63.75; the tolerance leaves room for rounding in
  // the repeated halvings.
  for (int32_t i = 0; i < 64; ++i) EXPECT_NEAR(RedComponent(dst.Bits()[i]), 64, 2);
  TBitmap32 nearest(8, 8);
  nearest.DrawScaled(nearest.BoundsRect(), src.BoundsRect(), src, TResampler::Nearest);
  EXPECT_EQ(nearest.Pixel(0, 0), kWhite32);  // nearest samples the centre line as it is
}

TEST(Bitmap32Test, DrawScaledBlendsBySourceModeAndMasterAlpha) {
  TBitmap32 src(4, 4);
  src.Clear(Color32(255, 255, 255));
  src.DrawMode = TDrawMode::dmBlend;
  src.MasterAlpha = 128;
  TBitmap32 dst(8, 8);
  dst.Clear(kBlack32);
  dst.DrawScaled(TRect{0, 0, 6, 6}, src.BoundsRect(), src);
  // White at master alpha 128 over black gives 255 * 128 / 255 = 128, and the opaque destination
  // keeps alpha 255. (5, 5) is the last pixel inside the rectangle and (6, 6) the first outside.
  EXPECT_EQ(dst.Pixel(5, 5), Color32(128, 128, 128));
  EXPECT_EQ(dst.Pixel(6, 6), kBlack32);
  // Master alpha 0 must leave the destination alone on the scaled path too.
  src.MasterAlpha = 0;
  TBitmap32 untouched(8, 8);
  untouched.Clear(kBlack32);
  untouched.DrawScaled(untouched.BoundsRect(), src.BoundsRect(), src);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(untouched.Bits()[i], kBlack32);
}

}  // namespace
}  // namespace saver
