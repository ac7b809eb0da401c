// The optimised blend, halving and scaling routines against their plain reference versions, on
// seeded random sizes, offsets and rectangles; and the arithmetic they rest on.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/blend.h"
#include "draw/scale.h"

namespace saver {
namespace {

// Random pixels with plenty of the alphas that take special paths (0 and 255, in runs).
TColor32 RandomPixel(std::mt19937& rng) {
  // The colour bytes stay random even where the alpha becomes 0, so a routine that took a
  // transparent pixel for black would differ from its reference.
  TColor32 c = rng();
  switch (rng() % 4) {
    case 0: return c | 0xFF000000u;
    case 1: return c & 0x00FFFFFFu;
    default: return c;
  }
}

// Half of the bitmaps get an independent pixel everywhere, the other half runs that change with a
// chance of one in six per pixel, about six pixels long on average. A run carries on from the end
// of one row into the next.
TBitmap32 RandomBitmap(std::mt19937& rng, int32_t w, int32_t h) {
  TBitmap32 b(w, h);
  const bool runs = rng() % 2 == 0;
  TColor32 run = RandomPixel(rng);
  for (int32_t i = 0; i < w * h; ++i) {
    if (!runs || rng() % 6 == 0) run = RandomPixel(rng);
    b.Bits()[i] = run;
  }
  return b;
}

// Gives a rectangle that is never empty but may lie partly or wholly outside a w by h bitmap. For
// w = 40 the left edge falls in -4..43, and the width in 1..maxSize, so maxSize must be at least
// 1. The braced initialiser draws its random numbers from left to right, which keeps the sequence
// for a seed the same on every compiler.
TRect RandomRect(std::mt19937& rng, int32_t w, int32_t h, int32_t maxSize) {
  const int32_t left = int32_t(rng() % uint32_t(w + 8)) - 4, top = int32_t(rng() % uint32_t(h + 8)) - 4;
  return TRect{left, top, left + 1 + int32_t(rng() % uint32_t(maxSize)), top + 1 + int32_t(rng() % uint32_t(maxSize))};
}

// 255 * 255 = 65025 is the largest product of two bytes. As 255 is odd, v / 255 never falls
// exactly on a half, so how lround treats halves does not matter: 127 gives 0 (0.498) and 128
// gives 1 (0.502).
TEST(BlendArithmeticTest, Div255RoundIsExactOverItsRange) {
  for (uint32_t v = 0; v <= 255 * 255; ++v) ASSERT_EQ(Div255Round(v), uint32_t(std::lround(v / 255.0))) << v;
}

// Exact values are multiples of 1/255 and so never end in one half. A bound of 0.5 therefore
// admits just the nearest integer, and floating-point error in the comparison cannot tip it.
// Stepping d by 3 still reaches both 0 and 255.
TEST(BlendArithmeticTest, ChannelMixIsWithinHalfOfTheExactValue) {
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t s = 0; s < 256; ++s)
      for (uint32_t d = 0; d < 256; d += 3) {
        const double exact = double(d) + (double(s) - double(d)) * a / 255.0;
        ASSERT_LE(std::abs(double(BlendChannel(s, d, a)) - exact), 0.5) << s << " " << d << " " << a;
      }
}

// The cases tell truncated division by 255 from its neighbours: 1 * 254 / 255 = 0.996 must give 0,
// where rounding would give 1, and 255 * 255 must give 255, where a shift by 8 would give 254.
TEST(BlendArithmeticTest, WeightTruncatesAlphaTimesMaster) {
  struct TCase { uint32_t Alpha, Master, Weight; };
  for (const TCase c : {TCase{255, 128, 128}, TCase{128, 128, 64}, TCase{255, 255, 255}, TCase{1, 254, 0},
                        TCase{254, 254, 253}, TCase{0, 255, 0}})
    EXPECT_EQ(BlendWeight(c.Alpha, c.Master), c.Weight);
}

TEST(BlendRowTest, MatchesReferenceOnRandomRowsOffsetsAndMasters) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    // Counts of 0 to 69 take in the empty row and the leftovers after whole vectors, and the
    // offset moves the start by 0 to 12 bytes, so vector code meets differently aligned rows.
    const size_t count = rng() % 70, offset = rng() % 4;
    const uint8_t masters[] = {0, 1, 127, 128, 254, 255, uint8_t(rng())};
    const uint8_t master = masters[rng() % 7];
    // Exactly as long as used, so that a read or write past the end shows under AddressSanitizer.
    std::vector<TColor32> src(offset + count), dst(offset + count);
    for (auto& p : src) p = RandomPixel(rng);
    for (auto& p : dst) p = RandomPixel(rng);
    // For an empty row the loop body does not run, so src[0] is not read then.
    if (rng() % 3 == 0)
      for (auto& p : src) p = src[0];  // whole rows of one alpha take the skip and copy paths
    std::vector<TColor32> expect = dst;
    ref::BlendRow(expect.data() + offset, src.data() + offset, count, master);
    for (const TSimdLevel level : {TSimdLevel::Plain, TSimdLevel::Sse2, TSimdLevel::Avx2}) {
      // Running a level the processor lacks would stop the test program with an illegal
      // instruction.
      if (!SimdLevelAvailable(level)) continue;
      std::vector<TColor32> out = dst;
      BlendRowWith(level, out.data() + offset, src.data() + offset, count, master);
      // Whole vectors are compared, including the pixels before the offset, so a write ahead of
      // the row fails as well.
      ASSERT_EQ(out, expect) << "count " << count << " master " << int(master) << " level " << int(level);
    }
    // The version without a level blends into dst itself, so it has to come after the loop, which
    // takes its fresh copies from dst.
    BlendRow(dst.data() + offset, src.data() + offset, count, master);
    ASSERT_EQ(dst, expect) << "count " << count << " master " << int(master);
  }
}

// Each round first ties the reference to BlendPixel, then the levels to the reference, and last
// checks the call whose output is also its lower row.
TEST(MixRowTest, MatchesReferenceOnRandomRowsOffsetsAndWeights) {
  std::mt19937 rng(9);
  for (int round = 0; round < 3000; ++round) {
    const size_t count = rng() % 70, offset = rng() % 4;
    const uint32_t weights[] = {0, 1, 127, 128, 254, 255, uint32_t(rng() % 256)};
    const uint32_t a = weights[rng() % 7];
    const bool withUnder = rng() % 4 != 0;
    std::vector<TColor32> over(offset + count), under(offset + count), dst(offset + count);
    for (auto& p : over) p = RandomPixel(rng);
    for (auto& p : under) p = RandomPixel(rng);
    // A null lower row means pixels of value 0, as the BlendPixel check below spells out.
    const TColor32* underRow = withUnder ? under.data() + offset : nullptr;
    std::vector<TColor32> expect = dst;
    ref::MixRow(expect.data() + offset, over.data() + offset, underRow, count, a);
    // The upper pixel is made opaque for BlendPixel, so its own alpha has no say in the result:
    // the weight alone sets the mix.
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(expect[offset + i],
                BlendPixel(over[offset + i] | 0xFF000000u, withUnder ? under[offset + i] : 0, uint8_t(a)));
    for (const TSimdLevel level : {TSimdLevel::Plain, TSimdLevel::Sse2, TSimdLevel::Avx2}) {
      if (!SimdLevelAvailable(level)) continue;
      std::vector<TColor32> out = dst;
      MixRowWith(level, out.data() + offset, over.data() + offset, underRow, count, a);
      ASSERT_EQ(out, expect) << "count " << count << " weight " << a << " level " << int(level);
    }
    // In place over the lower picture, as the fades mix into their work frame.
    std::vector<TColor32> inPlace = under;
    MixRow(inPlace.data() + offset, over.data() + offset, inPlace.data() + offset, count, a);
    // The reference reads the untouched lower row and writes elsewhere, so the expected pixels do
    // not depend on how overlapping rows are handled.
    std::vector<TColor32> expectInPlace = under;
    ref::MixRow(expectInPlace.data() + offset, over.data() + offset, under.data() + offset, count, a);
    ASSERT_EQ(inPlace, expectInPlace);
  }
}

// Every pair of source and destination channel values, in every channel and the alpha, as the
// 65536 pixels of one row: source channels v, destination channels w (its alpha w too).
void EveryChannelPair(std::vector<TColor32>& src, std::vector<TColor32>& dst) {
  src.resize(65536);
  dst.resize(65536);
  for (uint32_t i = 0; i < 65536; ++i) {
    // For i = 0x1234 the source is 0x00343434 and the destination 0x12121212. The source alpha is
    // left at 0, and a caller that needs opaque pixels sets it.
    src[i] = (i & 0xFF) * 0x00010101u;
    dst[i] = (i >> 8) * 0x01010101u;
  }
}

TEST(BlendRowTest, OpaqueSourcesMatchThePixelDefinitionForEveryMasterAndChannelPair) {
  // Opaque pixels share one weight and take their own arithmetic, which changes with the weight
  // (below 128 and from 128 up); every master and every channel pair checks it whole.
  std::vector<TColor32> src, dst;
  EveryChannelPair(src, dst);
  for (auto& p : src) p |= 0xFF000000u;
  for (uint32_t master = 0; master < 256; ++master) {
    std::vector<TColor32> expect(dst.size());
    // The expectation comes straight from BlendPixel rather than from the reference row, so this
    // check stands without the reference.
    for (size_t i = 0; i < expect.size(); ++i) expect[i] = BlendPixel(src[i], dst[i], uint8_t(master));
    std::vector<TColor32> out = dst;
    BlendRow(out.data(), src.data(), out.size(), uint8_t(master));
    ASSERT_EQ(out, expect) << "master " << master;
    for (const TSimdLevel level : {TSimdLevel::Plain, TSimdLevel::Sse2, TSimdLevel::Avx2}) {
      if (!SimdLevelAvailable(level)) continue;
      // Blending reads its destination, so each level must start from dst again; otherwise it
      // would blend over the previous result.
      out = dst;
      BlendRowWith(level, out.data(), src.data(), out.size(), uint8_t(master));
      ASSERT_EQ(out, expect) << "master " << master << " level " << int(level);
    }
  }
}

TEST(MixRowTest, MatchesThePixelDefinitionForEveryWeightAndChannelPair) {
  std::vector<TColor32> over, under;
  // The upper row keeps alpha 0 here while the expectation forces 255, so a mix that let the upper
  // alpha in would fail.
  EveryChannelPair(over, under);
  for (uint32_t a = 0; a < 256; ++a)
    for (const bool withUnder : {true, false}) {
      const TColor32* underRow = withUnder ? under.data() : nullptr;
      std::vector<TColor32> expect(over.size());
      for (size_t i = 0; i < expect.size(); ++i)
        expect[i] = BlendPixel(over[i] | 0xFF000000u, withUnder ? under[i] : 0, uint8_t(a));
      std::vector<TColor32> out(over.size());
      MixRow(out.data(), over.data(), underRow, out.size(), a);
      ASSERT_EQ(out, expect) << "weight " << a << " under " << withUnder;
      for (const TSimdLevel level : {TSimdLevel::Plain, TSimdLevel::Sse2, TSimdLevel::Avx2}) {
        if (!SimdLevelAvailable(level)) continue;
        out.assign(over.size(), 0x5A5A5A5Au);  // nothing of the last result left to pass for this one's
        MixRowWith(level, out.data(), over.data(), underRow, out.size(), a);
        ASSERT_EQ(out, expect) << "weight " << a << " under " << withUnder << " level " << int(level);
      }
    }
}

// Closes the chain for the blend: the fast rows are held to the reference, and here the reference
// is held to BlendPixel.
TEST(BlendRowTest, ReferenceIsThePixelDefinition) {
  std::mt19937 rng(8);
  std::vector<TColor32> src(50), dst(50);
  for (auto& p : src) p = RandomPixel(rng);
  for (auto& p : dst) p = RandomPixel(rng);
  // The reference blends in place, so the old destination has to be kept for the comparison.
  const std::vector<TColor32> before = dst;
  ref::BlendRow(dst.data(), src.data(), dst.size(), 77);
  for (size_t i = 0; i < dst.size(); ++i) EXPECT_EQ(dst[i], BlendPixel(src[i], before[i], 77));
}

TEST(HalveTest, MatchesReferenceOnRandomSizes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const int32_t w = int32_t(rng() % 40) + 1, h = int32_t(rng() % 12) + 1;
    const TBitmap32 src = RandomBitmap(rng, w, h);
    const TRect rect = RandomRect(rng, w, h, 45);
    // Halving both ways, columns only and rows only are tried on the same rectangle, which may
    // reach past the bitmap, so the two versions must also agree on what lies outside.
    for (const auto& [hx, hy] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
      const TBitmap32 fast = HalveBitmap(src, rect, hx, hy);
      const TBitmap32 plain = ref::HalveBitmap(src, rect, hx, hy);
      ASSERT_TRUE(fast == plain) << w << "x" << h << " " << hx << hy;
    }
  }
}

TEST(HalveTest, AveragesBlocksWithRounding) {
  TBitmap32 src(3, 2);
  src.SetPixel(0, 0, 0x00000000u);
  src.SetPixel(1, 0, 0x01010101u);
  src.SetPixel(0, 1, 0x02020202u);
  // With the rounding term the upper bytes add up to 260, more than a byte holds, while blue adds
  // up to 5. A carry leaking between packed channels would therefore change the result.
  src.SetPixel(1, 1, 0xFFFFFF00u);
  src.SetPixel(2, 0, 0xFFFFFFFFu);  // the odd column is dropped
  const TBitmap32 both = HalveBitmap(src, src.BoundsRect(), true, true);
  ASSERT_EQ(both.Width(), 1);
  ASSERT_EQ(both.Height(), 1);
  // (0 + 1 + 2 + 255 + 2) / 4 = 65 in the upper three bytes, (0 + 1 + 2 + 0 + 2) / 4 = 1 in blue.
  EXPECT_EQ(both.Pixel(0, 0), 0x41414101u);
  const TBitmap32 rows = HalveBitmap(src, src.BoundsRect(), false, true);
  EXPECT_EQ(rows.Width(), 3);
  EXPECT_EQ(rows.Pixel(0, 0), 0x01010101u);  // (0 + 2 + 1) / 2
}

// The destination comes first, and the tables of cases rely on that order. Right and bottom are
// exclusive: a rectangle whose left equals its right is empty.
struct TScaleCase {
  TRect Dst, Src;
};

// Both versions start from copies of the same background, so pixels outside the target are
// compared too and blending has real pixels beneath it. A failed ASSERT leaves this helper only;
// the calling test goes on to its next case.
void ExpectScaleMatchesReference(std::mt19937& rng, const TBitmap32& src, const TBitmap32& background,
                                 const TScaleCase& c, const char* what) {
  for (const TResampler r : {TResampler::Nearest, TResampler::Bilinear}) {
    for (const TDrawMode mode : {TDrawMode::dmOpaque, TDrawMode::dmBlend}) {
      // About half of the draws use the full master, the others a random one, which can also be 0
      // or 255.
      const uint8_t master = rng() % 2 ? 255 : uint8_t(rng());
      TBitmap32 fast = background, plain = background;
      ScaleDraw(fast, c.Dst, src, c.Src, r, mode, master);
      ref::ScaleDraw(plain, c.Dst, src, c.Src, r, mode, master);
      ASSERT_TRUE(fast == plain) << what << ": src " << src.Width() << "x" << src.Height() << " rect "
                                 << c.Src.Left << "," << c.Src.Top << "," << c.Src.Right << "," << c.Src.Bottom
                                 << " -> " << c.Dst.Left << "," << c.Dst.Top << "," << c.Dst.Right << ","
                                 << c.Dst.Bottom << " filter " << int(r) << " mode " << int(mode);
    }
  }
}

TEST(ScaleTest, MatchesReferenceOnRandomSizesAndRectangles) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 600; ++round) {
    const int32_t sw = int32_t(rng() % 70) + 1, sh = int32_t(rng() % 50) + 1;
    // The source rectangle can be far larger than the target: with a 70 x 50 source it may be up
    // to 120 wide and shrink into a single column.
    const int32_t dw = int32_t(rng() % 40) + 1, dh = int32_t(rng() % 30) + 1;
    const TBitmap32 src = RandomBitmap(rng, sw, sh), background = RandomBitmap(rng, dw, dh);
    // Up, down by small and large factors (halvings), partly outside either bitmap.
    const TScaleCase c{RandomRect(rng, dw, dh, 3 * dw), RandomRect(rng, sw, sh, sw + sh)};
    ExpectScaleMatchesReference(rng, src, background, c, "random");
  }
}

TEST(ScaleTest, MatchesReferenceForEdgeRectangles) {
  std::mt19937 rng(99);
  const TBitmap32 src = RandomBitmap(rng, 33, 17), background = RandomBitmap(rng, 20, 12);
  // The extreme rectangles are 2^32 - 1 wide, which does not fit in 32 signed bits, so sizes need
  // wider arithmetic. In the last case both rectangles are 20 x 12 and the target starts at row
  // -2, so the first visible row shows source row 5 + 2 = 7.
  const TScaleCase cases[] = {
      {{0, 0, 20, 12}, {0, 0, 33, 17}},
      {{0, 0, 20, 12}, {0, 0, 1, 1}},                                   // one pixel blown up
      {{0, 0, 1, 1}, {0, 0, 33, 17}},                                   // everything into one pixel
      {{-1000, -1000, 1000, 1000}, {0, 0, 33, 17}},                     // zoomed far beyond the bitmap
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 33, 17}},  // extreme coordinates
      {{0, 0, 20, 12}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
      {{0, 0, 20, 12}, {-33, 0, 33, 17}},                               // left half of the source missing
      {{5, 5, 5, 9}, {0, 0, 33, 17}},                                   // empty destination
      {{0, 0, 20, 12}, {40, 0, 50, 10}},                                // source wholly outside
      {{0, 0, 20, 12}, {0, 0, 20, 12}},                                 // equal sizes
      {{3, -2, 23, 10}, {10, 5, 30, 17}},                               // equal sizes, offsets
  };
  for (const auto& c : cases) ExpectScaleMatchesReference(rng, src, background, c, "edge");
}

TEST(ScaleTest, LargeReductionsMatchReference) {
  std::mt19937 rng(5);
  for (int round = 0; round < 12; ++round) {
    // With targets of 3 to 62 pixels a side, the reduction in width runs from about 3 (200 to 62)
    // to about 166 (499 to 3).
    const int32_t sw = 200 + int32_t(rng() % 300), sh = 100 + int32_t(rng() % 300);
    const TBitmap32 src = RandomBitmap(rng, sw, sh);
    const int32_t dw = 3 + int32_t(rng() % 60), dh = 3 + int32_t(rng() % 60);
    // The target sits inside a border two pixels wide, so a write past any of its edges shows up
    // in the comparison.
    const TBitmap32 background = RandomBitmap(rng, dw + 4, dh + 4);
    ExpectScaleMatchesReference(rng, src, background, TScaleCase{{2, 2, 2 + dw, 2 + dh}, src.BoundsRect()}, "large");
  }
}

// The reference has to run first, since it reads b, which the second call overwrites. The
// rectangles overlap: the centre of output row 11 maps to 6.5 * 20 / 13 = 10, the edge between
// source rows 9 and 10, and a pass from the top without a copy would already have replaced both.
TEST(ScaleTest, DrawingABitmapIntoItselfUsesTheOldPixels) {
  std::mt19937 rng(3);
  TBitmap32 b = RandomBitmap(rng, 30, 20);
  TBitmap32 expect = b;
  ref::ScaleDraw(expect, TRect{5, 5, 25, 18}, b, TRect{0, 0, 30, 20}, TResampler::Bilinear, TDrawMode::dmOpaque, 255);
  ScaleDraw(b, TRect{5, 5, 25, 18}, b, TRect{0, 0, 30, 20}, TResampler::Bilinear, TDrawMode::dmOpaque, 255);
  EXPECT_TRUE(b == expect);
}

// ScaleBitmap must equal an opaque bilinear draw of the whole source over the whole result.
TEST(ScaleTest, ScaleBitmapGivesTheRequestedSize) {
  std::mt19937 rng(4);
  const TBitmap32 src = RandomBitmap(rng, 301, 157);
  const TBitmap32 small = ScaleBitmap(src, 37, 19);
  EXPECT_EQ(small.Width(), 37);
  EXPECT_EQ(small.Height(), 19);
  TBitmap32 expect(37, 19);
  ref::ScaleDraw(expect, expect.BoundsRect(), src, src.BoundsRect(), TResampler::Bilinear, TDrawMode::dmOpaque, 255);
  EXPECT_TRUE(small == expect);
  // A zero width gives an empty bitmap, whereas an empty source still gives the requested size,
  // equal to a newly made bitmap.
  EXPECT_TRUE(ScaleBitmap(src, 0, 5).Empty());
  EXPECT_TRUE(ScaleBitmap(TBitmap32(), 5, 5) == TBitmap32(5, 5));
}

}  // namespace
}  // namespace saver
