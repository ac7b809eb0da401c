#pragma once
// The rules of the font seam (platform/font.h) that every font engine keeps, as a typed test
// suite: sizes at 96 dots per inch, lines at CR LF or LF one line height apart, control characters
// without room, text read as Windows-1252, plain text without intermediate levels, the colour
// blended by coverage, bold wider, decorations below and above the baseline, nothing drawn outside
// the clip or the target. The checks compare renderings with each other, so they hold for
// whichever face the system maps a family to. Each engine's tests instantiate it with a kind that
// provides:
//   static std::unique_ptr<TFontEngine> Create();
//   static constexpr const char* kFamily;       a family the engine has
//   static constexpr const char* kBoldFamilies[];  families whose bold must be wider and inkier
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "draw/bitmap32.h"
#include "platform/font.h"

namespace saver::testing {

inline constexpr TColor32 kTextBackground = kBlack32;

// `text` drawn at (x, y) on an opaque black w x h bitmap, clipped to `clip` when it is not empty.
inline TBitmap32 RenderOnBlack(TFontEngine& engine, std::string_view text, const TFontSpec& font, bool antiAliased,
                               TColor32 colour = kWhite32, int32_t w = 220, int32_t h = 90, int32_t x = 4,
                               int32_t y = 4, TRect clip = {}) {
  TBitmap32 bitmap(w, h);
  bitmap.Clear(kTextBackground);
  engine.RenderText(bitmap, clip.IsEmpty() ? bitmap.BoundsRect() : clip, x, y, text, font, colour, antiAliased);
  return bitmap;
}

// The pixels of `r` (the whole bitmap when empty) that are not the background.
inline int32_t LitPixels(const TBitmap32& b, TRect r = {}) {
  if (r.IsEmpty()) r = b.BoundsRect();
  int32_t n = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) n += b.Pixel(x, y) != kTextBackground;
  return n;
}

inline std::set<TColor32> Levels(const TBitmap32& b) {
  return std::set<TColor32>(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
}

template <typename TKind>
class FontEngineContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FEngine = TKind::Create(); }
  static void TearDownTestSuite() { FEngine.reset(); }

  TFontEngine& Engine() { return *FEngine; }
  const TFontSpec FFont{TKind::kFamily, 12, 0};

 private:
  static inline std::unique_ptr<TFontEngine> FEngine;
};

TYPED_TEST_SUITE_P(FontEngineContract);

TYPED_TEST_P(FontEngineContract, ExtentAndLineHeightGrowWithSize) {
  TFontEngine& engine = this->Engine();
  TTextExtent previous;
  for (int32_t size : {6, 8, 10, 12, 18, 24, 36, -48}) {
    const TFontSpec font{TypeParam::kFamily, size, 0};
    const TTextExtent extent = engine.TextExtent(font, "Hello, world");
    EXPECT_GT(extent.Width, previous.Width) << size;
    EXPECT_GT(extent.Height, previous.Height) << size;
    // The em is the point size at 96 dots per inch; a line is its ascent plus descent, a little
    // more than an em (about 1.2 of it).
    EXPECT_EQ(extent.Height, engine.LineHeight(font)) << size;
    EXPECT_GE(extent.Height, PointsToPixels(size)) << size;
    EXPECT_LE(extent.Height, PointsToPixels(size) * 3 / 2 + 1) << size;
    previous = extent;
  }
  EXPECT_EQ(engine.LineHeight(TFontSpec{TypeParam::kFamily, 0, 0}), engine.LineHeight(TFontSpec{TypeParam::kFamily, 12, 0}));
}

TYPED_TEST_P(FontEngineContract, ExtentCountsLinesAndTakesTheWidestLine) {
  TFontEngine& engine = this->Engine();
  const TFontSpec& font = this->FFont;
  const int32_t line = engine.LineHeight(font);
  const int32_t shortWidth = engine.TextExtent(font, "ab").Width;
  const int32_t longWidth = engine.TextExtent(font, "abcdefgh").Width;
  ASSERT_GT(longWidth, shortWidth);
  struct TCase {
    const char* Text;
    TTextExtent Expected;
  };
  const TCase cases[] = {
      {"", {0, 0}},
      {"ab", {shortWidth, line}},
      {"ab\r\nabcdefgh", {longWidth, 2 * line}},
      {"abcdefgh\nab\nab", {longWidth, 3 * line}},
      {"ab\r\n", {shortWidth, 2 * line}},
      {"\n", {0, 2 * line}},
      // Control characters and the code page's unassigned bytes take no room.
      {"a\tb\x81", {shortWidth, line}},
      {"a\tb\x81\x7F", {shortWidth, line}},
      // A line is as high whatever its text.
      {"A", {engine.TextExtent(font, "A").Width, line}},
      {"gjpqy", {engine.TextExtent(font, "gjpqy").Width, line}},
      {"...", {engine.TextExtent(font, "...").Width, line}},
  };
  for (const TCase& c : cases) EXPECT_EQ(engine.TextExtent(font, c.Text), c.Expected) << c.Text;
}

TYPED_TEST_P(FontEngineContract, TwoLinesAreOneLineHeightApart) {
  TFontEngine& engine = this->Engine();
  const TFontSpec& font = this->FFont;
  const int32_t line = engine.LineHeight(font);
  for (const std::string text : {"I", "Ij"}) {
    const TBitmap32 two = RenderOnBlack(engine, text + "\r\n" + text, font, false);
    const TBitmap32 first = RenderOnBlack(engine, text, font, false);
    const TBitmap32 second = RenderOnBlack(engine, text, font, false, kWhite32, 220, 90, 4, 4 + line);
    for (int32_t y = 0; y < two.Height(); ++y)
      for (int32_t x = 0; x < two.Width(); ++x)
        ASSERT_EQ(two.Pixel(x, y) != kTextBackground,
                  first.Pixel(x, y) != kTextBackground || second.Pixel(x, y) != kTextBackground)
            << text << " at " << x << "," << y;
    EXPECT_GT(LitPixels(second), 0) << text;
  }
}

TYPED_TEST_P(FontEngineContract, PlainTextHasFullCoverageOnlyAntiAliasedHasPartial) {
  TFontEngine& engine = this->Engine();
  const TColor32 colour = Color32(255, 200, 0);
  const std::set<TColor32> plain = Levels(RenderOnBlack(engine, "Quiet waves 0123", this->FFont, false, colour));
  EXPECT_EQ(plain, (std::set<TColor32>{kTextBackground, colour}));
  const std::set<TColor32> smooth = Levels(RenderOnBlack(engine, "Quiet waves 0123", this->FFont, true, colour));
  EXPECT_TRUE(smooth.count(colour));
  EXPECT_GT(smooth.size(), 10u);
  // Over black each level is the colour scaled down: never a tint of another hue.
  for (TColor32 c : smooth) {
    EXPECT_EQ(BlueComponent(c), 0) << std::hex << c;
    EXPECT_LE(GreenComponent(c), RedComponent(c)) << std::hex << c;
  }
}

TYPED_TEST_P(FontEngineContract, PlainAndAntiAliasedShareTheExtent) {
  TFontEngine& engine = this->Engine();
  for (const char* text : {"Wide WWW", "Wide WWW text"}) {
    const TTextExtent extent = engine.TextExtent(this->FFont, text);
    for (bool antiAliased : {false, true}) {
      const TBitmap32 b = RenderOnBlack(engine, text, this->FFont, antiAliased);
      EXPECT_GT(LitPixels(b, TRect{4, 4, 4 + extent.Width, 4 + extent.Height}), 20) << text << antiAliased;
      EXPECT_EQ(LitPixels(b, TRect{4 + extent.Width + 2, 0, b.Width(), b.Height()}), 0) << text << antiAliased;
      EXPECT_EQ(LitPixels(b, TRect{0, 4 + extent.Height, b.Width(), b.Height()}), 0) << text << antiAliased;
    }
  }
}

TYPED_TEST_P(FontEngineContract, TranslucentColourBlendsOverTheTarget) {
  // Black moved halfway to white, truncated: 0 + 255 * 128 / 255 = 128.
  EXPECT_EQ(Levels(RenderOnBlack(this->Engine(), "Block", this->FFont, false, Color32(255, 255, 255, 128))),
            (std::set<TColor32>{kTextBackground, Color32(128, 128, 128)}));
}

TYPED_TEST_P(FontEngineContract, BoldIsWiderAndInkier) {
  TFontEngine& engine = this->Engine();
  for (const char* family : TypeParam::kBoldFamilies) {
    const TFontSpec regular{family, 14, 0};
    const TFontSpec bold{family, 14, kFontBold};
    EXPECT_GT(engine.TextExtent(bold, "Caption text").Width, engine.TextExtent(regular, "Caption text").Width)
        << family;
    EXPECT_GT(LitPixels(RenderOnBlack(engine, "Caption text", bold, false)),
              LitPixels(RenderOnBlack(engine, "Caption text", regular, false)))
        << family;
  }
}

TYPED_TEST_P(FontEngineContract, UnderlineBelowAndStrikeOutAboveTheBaselineAcrossTheText) {
  // Dots sit on the baseline and leave most rows empty; a decoration fills a row the dots do not.
  TFontEngine& engine = this->Engine();
  const TFontSpec& font = this->FFont;
  const std::string text = ". . . .";
  const int32_t width = engine.TextExtent(font, text).Width;
  const TBitmap32 plain = RenderOnBlack(engine, text, font, false);
  int32_t dotTop = -1, dotBottom = -1;
  for (int32_t y = 0; y < plain.Height(); ++y)
    if (LitPixels(plain, TRect{0, y, plain.Width(), y + 1}) > 0) {
      if (dotTop < 0) dotTop = y;
      dotBottom = y;
    }
  ASSERT_GE(dotTop, 0);
  struct TCase {
    uint8_t Style;
    bool Below, Above;
  };
  for (TCase c : {TCase{kFontUnderline, true, false}, TCase{kFontStrikeOut, false, true},
                  TCase{kFontUnderline | kFontStrikeOut, true, true}}) {
    const TBitmap32 decorated = RenderOnBlack(engine, text, TFontSpec{font.Name, font.Size, c.Style}, false);
    bool below = false, above = false;
    for (int32_t y = 0; y < decorated.Height(); ++y) {
      const TRect row{0, y, decorated.Width(), y + 1};
      if (LitPixels(decorated, row) < width * 3 / 4 || LitPixels(plain, row) > 0) continue;
      below |= y > dotBottom;
      above |= y < dotTop;
      // Along the text's width, not beyond it.
      EXPECT_EQ(LitPixels(decorated, TRect{4 + width + 1, y, decorated.Width(), y + 1}), 0) << y;
      EXPECT_EQ(decorated.Pixel(3, y), kTextBackground) << y;
    }
    EXPECT_EQ(below, c.Below) << int(c.Style);
    EXPECT_EQ(above, c.Above) << int(c.Style);
  }
}

TYPED_TEST_P(FontEngineContract, TextIsWindows1252) {
  // In Windows-1252, 0x93 and 0x94 are the two curved double quotes and 0x80 the euro sign; read
  // as Latin-1 they would be invisible control codes.
  TFontEngine& engine = this->Engine();
  const TFontSpec font{TypeParam::kFamily, 24, 0};
  for (const char* text : {"\x93", "\x94", "\x80", "\xE9"}) {
    EXPECT_GT(engine.TextExtent(font, text).Width, 0) << int(uint8_t(text[0]));
    EXPECT_GT(LitPixels(RenderOnBlack(engine, text, font, false)), 0) << int(uint8_t(text[0]));
  }
  EXPECT_NE(RenderOnBlack(engine, "\x93", font, false), RenderOnBlack(engine, "\x94", font, false));
  // Control codes and unassigned bytes take no room and draw nothing.
  EXPECT_EQ(engine.TextExtent(font, "a\tb\x81").Width, engine.TextExtent(font, "ab").Width);
  EXPECT_EQ(RenderOnBlack(engine, "a\tb\x81", font, true), RenderOnBlack(engine, "ab", font, true));
}

TYPED_TEST_P(FontEngineContract, NothingIsDrawnOutsideTheClipOrTheTarget) {
  // Drawn clipped, or partly off a small bitmap, the text shows exactly the matching part of the
  // unclipped rendering, for both renderings and all four edges.
  TFontEngine& engine = this->Engine();
  struct TClipCase {
    std::string Text;
    TFontSpec Font;
    bool AntiAliased;
    int32_t W, H, X, Y;
    TRect Clip;
  };
  const TFontSpec decorated{TypeParam::kFamily, 20, kFontUnderline | kFontStrikeOut};
  const TClipCase clipCases[] = {
      {"Edge\ncase", decorated, false, 200, 120, 40, 30, TRect{50, 40, 90, 75}},
      {"Edge\ncase", decorated, true, 200, 120, 40, 30, TRect{50, 40, 90, 75}},
      {"Clipped text", this->FFont, true, 100, 40, 4, 4, TRect{10, 8, 40, 20}},
  };
  for (const TClipCase& c : clipCases) {
    const TBitmap32 whole = RenderOnBlack(engine, c.Text, c.Font, c.AntiAliased, kWhite32, c.W, c.H, c.X, c.Y);
    const TBitmap32 clipped = RenderOnBlack(engine, c.Text, c.Font, c.AntiAliased, kWhite32, c.W, c.H, c.X, c.Y, c.Clip);
    for (int32_t y = 0; y < c.H; ++y)
      for (int32_t x = 0; x < c.W; ++x) {
        const bool inside = x >= c.Clip.Left && x < c.Clip.Right && y >= c.Clip.Top && y < c.Clip.Bottom;
        ASSERT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : kTextBackground) << c.Text << " at " << x << "," << y;
      }
    EXPECT_GT(LitPixels(clipped), 10) << c.Text;
  }
  for (bool antiAliased : {false, true}) {
    const TBitmap32 whole = RenderOnBlack(engine, "Edge\ncase", decorated, antiAliased, kWhite32, 200, 120, 40, 30);
    struct TCase {
      int32_t X, Y, W, H;
    };
    for (TCase c : {TCase{-15, -12, 30, 20}, TCase{20, 10, 30, 25}, TCase{-60, 5, 40, 70}, TCase{0, -30, 100, 25}}) {
      const TBitmap32 part = RenderOnBlack(engine, "Edge\ncase", decorated, antiAliased, kWhite32, c.W, c.H, c.X, c.Y);
      for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x)
          ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x + 40 - c.X, y + 30 - c.Y))
              << antiAliased << " at " << x << "," << y << " case " << c.X << "," << c.Y;
    }
  }
}

REGISTER_TYPED_TEST_SUITE_P(FontEngineContract, ExtentAndLineHeightGrowWithSize,
                            ExtentCountsLinesAndTakesTheWidestLine, TwoLinesAreOneLineHeightApart,
                            PlainTextHasFullCoverageOnlyAntiAliasedHasPartial, PlainAndAntiAliasedShareTheExtent,
                            TranslucentColourBlendsOverTheTarget, BoldIsWiderAndInkier,
                            UnderlineBelowAndStrikeOutAboveTheBaselineAcrossTheText, TextIsWindows1252,
                            NothingIsDrawnOutsideTheClipOrTheTarget);

}  // namespace saver::testing
