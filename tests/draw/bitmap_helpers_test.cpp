/*
 * Checks the in-place picture changes (mirroring, greying, alpha from a mask, colour replacement)
 * and the conversion of colour values to pixels. Most picture tests build a tiny bitmap from a
 * list in row order, change it and read it back as a list, so a pixel in the wrong place fails
 * just like a wrong colour. The six sample pixels and their grey counterparts are shared by the
 * tests. Two colour layouts meet here: TColor has red in its low byte, TColor32 has blue there and
 * alpha on top.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/bitmap_helpers.h"
#include "draw/colour.h"

namespace saver {
namespace {

// The list runs row by row and must hold at least w * h values, since the index is not checked: in
// a bitmap 3 wide, pixel (2, 1) is entry 5.
TBitmap32 MakeBitmap(int32_t w, int32_t h, const std::vector<TColor32>& pixels) {
  TBitmap32 bitmap(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) bitmap.SetPixel(x, y, pixels[size_t(y * w + x)]);
  }
  return bitmap;
}

// Returns a copy, so later changes to the bitmap do not reach it. It reads one unbroken run, which
// relies on rows being stored without gaps.
std::vector<TColor32> PixelsOf(const TBitmap32& bitmap) {
  return std::vector<TColor32>(bitmap.Bits(),
                               bitmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height()));
}

// A 3 x 2 picture whose pixels are all different and not grey:
//   a b c
//   d e f
constexpr TColor32 kA = Color32(10, 20, 30);
// This pixel and the next are half and fully transparent, so a change that drops alpha, or the
// colour under alpha 0, shows up.
constexpr TColor32 kB = Color32(40, 50, 60, 128);
constexpr TColor32 kC = Color32(70, 80, 90, 0);
constexpr TColor32 kD = Color32(200, 100, 50);
constexpr TColor32 kE = Color32(1, 2, 3);
constexpr TColor32 kF = Color32(255, 0, 0);
// Their grey levels: (3r + 6g + b) / 10 rounded to nearest, halves to even.
constexpr TColor32 Grey(uint8_t g, uint8_t a = 255) { return Color32(g, g, g, a); }
constexpr TColor32 kGA = Grey(18);        // 18.0
constexpr TColor32 kGB = Grey(48, 128);   // 48.0
constexpr TColor32 kGC = Grey(78, 0);     // 78.0
constexpr TColor32 kGD = Grey(125);       // 125.0
constexpr TColor32 kGE = Grey(2);         // 1.8
constexpr TColor32 kGF = Grey(76);        // 76.5, half to even

TEST(FlipTest, HorizontalMirrorsEachRow) {
  TBitmap32 bitmap = MakeBitmap(3, 2, {kA, kB, kC, kD, kE, kF});
  FlipHorizontal(bitmap);
  EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor32>{kC, kB, kA, kF, kE, kD}));
}

TEST(FlipTest, VerticalSwapsRowsOddHeightKeepsMiddle) {
  // Rows ab, cd, ef become ef, cd, ab; the middle row has no partner and must stay.
  TBitmap32 bitmap = MakeBitmap(2, 3, {kA, kB, kC, kD, kE, kF});
  FlipVertical(bitmap);
  EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor32>{kE, kF, kC, kD, kA, kB}));
}

TEST(FlipTest, EmptyAndSinglePixelBitmapsAreLeftAlone) {
  // With no pixels at all, the calls must return without touching memory.
  TBitmap32 empty;
  FlipHorizontal(empty);
  FlipVertical(empty);
  MakeGrey(empty);
  EXPECT_TRUE(empty.Empty());
  TBitmap32 one = MakeBitmap(1, 1, {kD});
  ApplyPictureFlags(one, kPictureMirrorLeftRight | kPictureMirrorTopBottom);
  EXPECT_EQ(one.Pixel(0, 0), kD);
}

// A weighted sum ending in 5 is an exact half and goes to the even neighbour. Rounding halves up
// would give 1 for 0.5, 3 for 2.5 and 77 for 76.5, so those rows tell the two rules apart.
TEST(MakeGreyTest, WeightsRoundHalfToEvenAndKeepAlpha) {
  struct TCase {
    TColor32 In;
    TColor32 Out;
  };
  const TCase cases[] = {
      {Color32(200, 100, 50), Grey(125)},   // 60 + 60 + 5
      {Color32(0, 0, 5), Grey(0)},          // 0.5 -> 0
      {Color32(0, 0, 15), Grey(2)},         // 1.5 -> 2
      {Color32(0, 0, 25), Grey(2)},         // 2.5 -> 2
      {Color32(5, 0, 0), Grey(2)},          // 1.5 -> 2
      {Color32(0, 0, 255), Grey(26)},       // 25.5 -> 26
      {Color32(255, 0, 0), Grey(76)},       // 76.5 -> 76
      {Color32(0, 255, 0), Grey(153)},
      {Color32(255, 255, 255), Grey(255)},
      {Color32(1, 1, 1), Grey(1)},
      {Color32(200, 100, 50, 0), Grey(125, 0)},  // transparent stays transparent
      {Color32(9, 9, 9, 77), Grey(9, 77)},
  };
  for (const TCase& c : cases) {
    TBitmap32 bitmap = MakeBitmap(1, 1, {c.In});
    MakeGrey(bitmap);
    EXPECT_EQ(bitmap.Pixel(0, 0), c.Out) << std::hex << c.In;
  }
}

// Bit 1 mirrors left to right, bit 2 top to bottom, bit 4 greys, and they combine freely: 5 gives
// the grey pixels in mirrored order. 0xFB is 0xF8 plus 3, so only the two mirrors act.
TEST(ApplyPictureFlagsTest, EveryCombinationGivesItsPixels) {
  struct TCase {
    uint8_t Flags;
    std::vector<TColor32> Out;
  };
  const TCase cases[] = {
      {0, {kA, kB, kC, kD, kE, kF}},
      {1, {kC, kB, kA, kF, kE, kD}},
      {2, {kD, kE, kF, kA, kB, kC}},
      {3, {kF, kE, kD, kC, kB, kA}},  // both mirrors: turned by 180 degrees
      {4, {kGA, kGB, kGC, kGD, kGE, kGF}},
      {5, {kGC, kGB, kGA, kGF, kGE, kGD}},
      {6, {kGD, kGE, kGF, kGA, kGB, kGC}},
      {7, {kGF, kGE, kGD, kGC, kGB, kGA}},
      {0xF8, {kA, kB, kC, kD, kE, kF}},  // other bits are ignored
      {0xFB, {kF, kE, kD, kC, kB, kA}},
  };
  for (const TCase& c : cases) {
    TBitmap32 bitmap = MakeBitmap(3, 2, {kA, kB, kC, kD, kE, kF});
    ApplyPictureFlags(bitmap, c.Flags);
    EXPECT_EQ(PixelsOf(bitmap), c.Out) << "flags " << int(c.Flags);
  }
}

TEST(ApplyMaskAlphaTest, NoMaskChangesNothing) {
  TBitmap32 bitmap = MakeBitmap(3, 2, {kA, kB, kC, kD, kE, kF});
  // A null pointer means there is no mask and the alpha stays; an empty bitmap is a different
  // case, tested below.
  ApplyMaskAlpha(bitmap, nullptr);
  EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor32>{kA, kB, kC, kD, kE, kF}));
}

TEST(ApplyMaskAlphaTest, AlphaComesFromTheMasksBlueByte) {
  // White shows, black hides, and only the blue byte counts: red and green are set high where
  // blue is low and the other way round.
  const TBitmap32 mask = MakeBitmap(3, 2,
                                    {kWhite32, kBlack32, Color32(255, 255, 0),
                                     Color32(0, 0, 200), Color32(10, 20, 30), Color32(0, 0, 1)});
  TBitmap32 bitmap = MakeBitmap(3, 2, {kA, kB, kC, kD, kE, kF});
  ApplyMaskAlpha(bitmap, &mask);
  const uint8_t expected[] = {255, 0, 0, 200, 30, 1};
  const TColor32 original[] = {kA, kB, kC, kD, kE, kF};
  for (int i = 0; i < 6; ++i) {
    // i counts along the rows, so entry 4 is column 1 of row 1.
    const TColor32 p = bitmap.Pixel(i % 3, i / 3);
    EXPECT_EQ(AlphaComponent(p), expected[i]) << i;
    EXPECT_EQ(p & 0x00FFFFFFu, original[i] & 0x00FFFFFFu) << i;  // colour kept
  }
}

TEST(ApplyMaskAlphaTest, MaskIsScaledToTheBitmap) {
  TBitmap32 white = MakeBitmap(1, 1, {kWhite32});
  TBitmap32 grey = MakeBitmap(2, 2, std::vector<TColor32>(4, Grey(77)));
  struct TCase {
    const TBitmap32* Mask;
    uint8_t Alpha;
  };
  for (const TCase& c : {TCase{&white, 255}, TCase{&grey, 77}}) {
    TBitmap32 bitmap(5, 3);
    // Starting from alpha 0 shows that the mask's value replaces the old alpha: multiplying the
    // two would leave 0.
    bitmap.Clear(Color32(1, 2, 3, 0));
    ApplyMaskAlpha(bitmap, c.Mask);
    // Each pixel must match, edges included. For the grey mask the expected value is 0x4D010203,
    // as 77 is 0x4D.
    for (TColor32 p : PixelsOf(bitmap)) ASSERT_EQ(p, (TColor32(c.Alpha) << 24) | 0x010203u);
  }
}

TEST(ApplyMaskAlphaTest, EmptyMaskHidesEverything) {
  // An empty mask has no pixels to show anything with, so each alpha becomes 0, unlike the null
  // mask that changes nothing.
  const TBitmap32 empty;
  TBitmap32 bitmap = MakeBitmap(3, 2, {kA, kB, kC, kD, kE, kF});
  ApplyMaskAlpha(bitmap, &empty);
  for (TColor32 p : PixelsOf(bitmap)) EXPECT_EQ(AlphaComponent(p), 0);
}

TEST(ApplyMaskAlphaTest, MasksOwnDrawModeApplies) {
  // A white pixel with alpha 0: copied as it is when the mask draws opaque, and leaving the
  // transparent layer untouched when it blends.
  TBitmap32 mask = MakeBitmap(1, 1, {0x00FFFFFFu});
  for (TDrawMode mode : {TDrawMode::dmOpaque, TDrawMode::dmBlend}) {
    mask.DrawMode = mode;
    TBitmap32 bitmap = MakeBitmap(2, 1, {kA, kD});
    ApplyMaskAlpha(bitmap, &mask);
    // The alpha byte of the mask pixel is 0 in both modes; its blue byte 255 arrives only when the
    // pixel is copied rather than blended.
    const uint8_t alpha = mode == TDrawMode::dmOpaque ? 255 : 0;
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(0, 0)), alpha);
    EXPECT_EQ(AlphaComponent(bitmap.Pixel(1, 0)), alpha);
  }
}

TEST(ReplaceColourTest, OnlyExactValuesBecomeTransparentBackColour) {
  const TColor32 key = ColorToPixel(0x00FF00FF);  // opaque magenta
  // Three near misses must survive: the key with alpha 254, blue one lower, and the same colour
  // with alpha 0. The match is on all 32 bits, with no tolerance.
  TBitmap32 bitmap = MakeBitmap(
      3, 2, {key, kA, key & 0xFEFFFFFFu, key, Color32(255, 0, 254), 0x00FF00FFu});
  ReplaceColour(bitmap, key, 0x00332211);  // BackColor1 as a colour value: red 0x11, blue 0x33
  // Red and blue change places between the two layouts, and the alpha is 0, so replaced pixels are
  // invisible yet keep the back colour.
  const TColor32 back = 0x00112233u;
  EXPECT_EQ(PixelsOf(bitmap),
            (std::vector<TColor32>{back, kA, key & 0xFEFFFFFFu, back, Color32(255, 0, 254),
                                   0x00FF00FFu}));
}

TEST(ReplaceColourTest, SystemBackColourIsResolved) {
  TBitmap32 bitmap = MakeBitmap(1, 1, {kWhite32});
  ReplaceColour(bitmap, kWhite32, SystemColorCode(15));
  // Index 15 resolves to 0xC8D0D4, whose low byte 0xD4 is red 212; as with a plain back colour,
  // the alpha is 0.
  EXPECT_EQ(bitmap.Pixel(0, 0), Color32(212, 208, 200, 0));
}

// ColorToRGB keeps red in the low byte, while ColorToPixel swaps the ends and adds alpha 255:
// 0xA56E3A becomes red 58, green 110, blue 165. An index without an entry, here 0x63, falls back
// to black.
TEST(ColourTest, ColourValuesBecomeOpaquePixels) {
  struct TCase {
    TColor In;
    TColor Rgb;
    TColor32 Pixel;
  };
  const TCase cases[] = {
      {0x00000000, 0x000000, kBlack32},
      {0x00FF8040, 0xFF8040, Color32(0x40, 0x80, 0xFF)},  // red is the low byte
      {0x02FF8040, 0xFF8040, Color32(0x40, 0x80, 0xFF)},  // the high byte is dropped
      {kColorNone, 0xFFFFFF, kWhite32},                   // "none" converts as white
      {SystemColorCode(15), 0xC8D0D4, Color32(212, 208, 200)},  // button face
      {SystemColorCode(5), 0xFFFFFF, kWhite32},                 // window
      {SystemColorCode(8), 0x000000, kBlack32},                 // window text
      {SystemColorCode(1), 0xA56E3A, Color32(58, 110, 165)},    // desktop
      {SystemColorCode(13), 0x6A240A, Color32(10, 36, 106)},    // highlight
      {SystemColorCode(24), 0xE1FFFF, Color32(255, 255, 225)},  // tooltip background
      {TColor(0x80000063), 0x000000, kBlack32},                 // unknown index
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ColorToRGB(c.In), c.Rgb) << std::hex << c.In;
    EXPECT_EQ(ColorToPixel(c.In), c.Pixel) << std::hex << c.In;
  }
}

TEST(ColourTest, KindsOfValues) {
  // A system colour is its index with the top bit set.
  EXPECT_EQ(SystemColorCode(15), TColor(0x8000000F));
  EXPECT_TRUE(IsSystemColor(TColor(0x8000000F)));
  EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
  EXPECT_FALSE(IsSystemColor(kColorNone));
  // The low 24 bits are the same as in plain white, so only the high byte tells "none" from a real
  // colour.
  EXPECT_TRUE(IsNoneColor(0x1FFFFFFF));
  EXPECT_FALSE(IsNoneColor(0x00FFFFFF));
}

}  // namespace
}  // namespace saver
