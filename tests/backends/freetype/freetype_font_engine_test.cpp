#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "backends/freetype/freetype_font_engine.h"
#include "draw/bitmap32.h"
#include "platform/font.h"

namespace saver {
namespace {

constexpr TColor32 kBackground = kBlack32;

class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FEngine = CreateFreeTypeFontEngine().release(); }
  static void TearDownTestSuite() {
    delete FEngine;
    FEngine = nullptr;
  }

  // The text drawn at (x, y) on an opaque black bitmap.
  static TBitmap32 Render(std::string_view text, const TFontSpec& font, bool antiAliased,
                          TColor32 colour = kWhite32, int32_t w = 200, int32_t h = 80,
                          int32_t x = 4, int32_t y = 4) {
    TBitmap32 bitmap(w, h);
    bitmap.Clear(kBackground);
    FEngine->RenderText(bitmap, x, y, text, font, colour, antiAliased);
    return bitmap;
  }

  static int32_t LitPixels(const TBitmap32& bitmap) {
    const TColor32* p = bitmap.Bits();
    return int32_t(std::count_if(p, p + size_t(bitmap.Width()) * size_t(bitmap.Height()),
                                 [](TColor32 c) { return c != kBackground; }));
  }

  static int32_t LitInRow(const TBitmap32& bitmap, int32_t y) {
    int32_t n = 0;
    for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) != kBackground;
    return n;
  }

  static TFontEngine* FEngine;
};

TFontEngine* TextTest::FEngine = nullptr;

const TFontSpec kSans{"DejaVu Sans", 12, 0};

TEST(PointsToPixelsTest, NinetySixDotsPerInchRoundedToNearest) {
  struct TCase {
    int32_t Points;
    int32_t Pixels;
  };
  for (TCase c : {TCase{1, 1}, TCase{2, 3}, TCase{8, 11}, TCase{9, 12}, TCase{10, 13},
                  TCase{12, 16}, TCase{-12, 16}, TCase{0, 16}, TCase{72, 96}}) {
    EXPECT_EQ(PointsToPixels(c.Points), c.Pixels) << c.Points;
  }
}

TEST(SplitTextLinesTest, BreaksAtCrLfAndLf) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitTextLines(""), V{});
  EXPECT_EQ(SplitTextLines("one"), V{"one"});
  EXPECT_EQ(SplitTextLines("a\r\nbb\nccc"), (V{"a", "bb", "ccc"}));
  EXPECT_EQ(SplitTextLines("a\r\n"), (V{"a", ""}));
  EXPECT_EQ(SplitTextLines("\n\n"), (V{"", "", ""}));
  EXPECT_EQ(SplitTextLines("a\rb"), (V{"a\rb"}));
}

TEST_F(TextTest, ExtentGrowsWithSize) {
  TTextExtent previous;
  for (int32_t size : {6, 8, 10, 12, 18, 24, 36}) {
    const TFontSpec font{"DejaVu Sans", size, 0};
    const TTextExtent extent = FEngine->TextExtent(font, "Hello, world");
    EXPECT_GT(extent.Width, previous.Width) << size;
    EXPECT_GT(extent.Height, previous.Height) << size;
    // A line is about 1.2 em high.
    EXPECT_GE(extent.Height, PointsToPixels(size)) << size;
    EXPECT_LE(extent.Height, PointsToPixels(size) * 3 / 2 + 1) << size;
    EXPECT_EQ(extent.Height, FEngine->LineHeight(font));
    previous = extent;
  }
}

TEST_F(TextTest, ExtentCountsLinesAndTakesTheWidestLine) {
  const int32_t lineHeight = FEngine->LineHeight(kSans);
  const int32_t shortWidth = FEngine->TextExtent(kSans, "ab").Width;
  const int32_t longWidth = FEngine->TextExtent(kSans, "abcdefgh").Width;
  ASSERT_GT(longWidth, shortWidth);
  struct TCase {
    const char* Text;
    TTextExtent Expected;
  };
  const TCase cases[] = {
      {"", {0, 0}},
      {"ab", {shortWidth, lineHeight}},
      {"ab\r\nabcdefgh", {longWidth, 2 * lineHeight}},
      {"abcdefgh\nab\nab", {longWidth, 3 * lineHeight}},
      {"ab\r\n", {shortWidth, 2 * lineHeight}},
      {"\n", {0, 2 * lineHeight}},
  };
  for (const TCase& c : cases) EXPECT_EQ(FEngine->TextExtent(kSans, c.Text), c.Expected) << c.Text;
}

TEST_F(TextTest, LineHeightIsTheSameWhateverTheText) {
  EXPECT_EQ(FEngine->TextExtent(kSans, "A").Height, FEngine->LineHeight(kSans));
  EXPECT_EQ(FEngine->TextExtent(kSans, "gjpqy").Height, FEngine->LineHeight(kSans));
  EXPECT_EQ(FEngine->TextExtent(kSans, "...").Height, FEngine->LineHeight(kSans));
}

TEST_F(TextTest, BoldIsWiderThanRegular) {
  for (const char* family : {"DejaVu Sans", "Verdana"}) {
    const TFontSpec regular{family, 14, 0};
    const TFontSpec bold{family, 14, kFontBold};
    EXPECT_GT(FEngine->TextExtent(bold, "Caption text").Width,
              FEngine->TextExtent(regular, "Caption text").Width)
        << family;
    EXPECT_GT(LitPixels(Render("Caption text", bold, false)),
              LitPixels(Render("Caption text", regular, false)))
        << family;
  }
}

TEST_F(TextTest, ItalicSlantsTheGlyphs) {
  // "l" is a vertical stem; slanted, its top row sits further right than its bottom row.
  const TFontSpec italic{"DejaVu Sans", 36, kFontItalic};
  const TBitmap32 bitmap = Render("l", italic, false);
  int32_t firstRow = -1, lastRow = -1;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    if (LitInRow(bitmap, y) > 0) {
      if (firstRow < 0) firstRow = y;
      lastRow = y;
    }
  }
  ASSERT_GE(firstRow, 0);
  auto leftmost = [&](int32_t y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.Pixel(x, y) != kBackground) return x;
    }
    return -1;
  };
  EXPECT_GT(leftmost(firstRow), leftmost(lastRow) + 2);
}

TEST_F(TextTest, UnderlineAndStrikeOutSetWholeRows) {
  // A text of dots and spaces leaves most rows empty; the decorations fill rows across the
  // text's whole width, below the baseline for the underline, above it for the strike-out.
  const std::string text = ". . . .";
  const int32_t width = FEngine->TextExtent(kSans, text).Width;
  const int32_t lineHeight = FEngine->LineHeight(kSans);
  const int32_t top = 4;
  const TBitmap32 plain = Render(text, kSans, false);
  struct TCase {
    uint8_t Style;
    bool Underline;
    bool Strike;
  };
  for (TCase c : {TCase{kFontUnderline, true, false}, TCase{kFontStrikeOut, false, true},
                  TCase{kFontUnderline | kFontStrikeOut, true, true}}) {
    const TBitmap32 decorated = Render(text, TFontSpec{kSans.Name, kSans.Size, c.Style}, false);
    std::vector<int32_t> fullRows;
    for (int32_t y = 0; y < decorated.Height(); ++y) {
      if (LitInRow(decorated, y) == width && LitInRow(plain, y) < width) fullRows.push_back(y);
    }
    ASSERT_FALSE(fullRows.empty()) << int(c.Style);
    // The dots sit on the baseline: the underline is below the last row they touch, the
    // strike-out above the first.
    int32_t dotTop = -1, dotBottom = -1;
    for (int32_t y = 0; y < plain.Height(); ++y) {
      if (LitInRow(plain, y) > 0) {
        if (dotTop < 0) dotTop = y;
        dotBottom = y;
      }
    }
    const bool anyBelow = std::any_of(fullRows.begin(), fullRows.end(),
                                      [&](int32_t y) { return y > dotBottom; });
    const bool anyAbove =
        std::any_of(fullRows.begin(), fullRows.end(), [&](int32_t y) { return y < dotTop; });
    EXPECT_EQ(anyBelow, c.Underline) << int(c.Style);
    EXPECT_EQ(anyAbove, c.Strike) << int(c.Style);
    for (int32_t y : fullRows) {
      EXPECT_GE(y, top);
      EXPECT_LT(y, top + lineHeight);
      // Decorations run from the text's left edge to its right edge, no further.
      EXPECT_NE(decorated.Pixel(4, y), kBackground);
      EXPECT_NE(decorated.Pixel(4 + width - 1, y), kBackground);
      EXPECT_EQ(decorated.Pixel(3, y), kBackground);
      EXPECT_EQ(decorated.Pixel(4 + width, y), kBackground);
    }
  }
}

TEST_F(TextTest, AntiAliasedHasIntermediateLevelsPlainHasNone) {
  const TColor32 colour = Color32(255, 200, 0);
  for (bool antiAliased : {false, true}) {
    const TBitmap32 bitmap = Render("Quiet waves 0123", kSans, antiAliased, colour);
    std::set<TColor32> levels(bitmap.Bits(),
                              bitmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height()));
    EXPECT_TRUE(levels.count(colour)) << antiAliased;
    if (antiAliased) {
      EXPECT_GT(levels.size(), 10u);
    } else {
      EXPECT_EQ(levels, (std::set<TColor32>{kBackground, colour}));
    }
  }
}

TEST_F(TextTest, PlainAndAntiAliasedShareTheirPlaces) {
  // The extent is one for both renderings: nothing is drawn to the right of it.
  const std::string text = "Wide WWW";
  const TTextExtent extent = FEngine->TextExtent(kSans, text);
  for (bool antiAliased : {false, true}) {
    const TBitmap32 bitmap = Render(text, kSans, antiAliased);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
      for (int32_t x = 4 + extent.Width + 2; x < bitmap.Width(); ++x) {
        ASSERT_EQ(bitmap.Pixel(x, y), kBackground) << x << "," << y;
      }
    }
  }
}

TEST_F(TextTest, ColourIsHonouredAndBlendedByCoverage) {
  const TColor32 colour = Color32(10, 200, 90);
  const TBitmap32 plain = Render("Colour", kSans, false, colour);
  const TBitmap32 smooth = Render("Colour", kSans, true, colour);
  int32_t lit = 0;
  for (int32_t i = 0; i < plain.Width() * plain.Height(); ++i) {
    const TColor32 p = plain.Bits()[i];
    if (p != kBackground) {
      ++lit;
      ASSERT_EQ(p, colour);
    }
    // Over black, every anti-aliased level is the colour scaled down, channel by channel.
    const TColor32 s = smooth.Bits()[i];
    ASSERT_EQ(AlphaComponent(s), 255);
    ASSERT_LE(RedComponent(s), 10);
    ASSERT_LE(BlueComponent(s), 90);
    ASSERT_LE(BlueComponent(s) * 200 / 90, GreenComponent(s) + 3);
  }
  EXPECT_GT(lit, 20);
}

TEST_F(TextTest, TranslucentColourBlendsOverTheTarget) {
  const TColor32 halfWhite = Color32(255, 255, 255, 128);
  const TBitmap32 bitmap = Render("Block", kSans, false, halfWhite);
  std::set<TColor32> levels(bitmap.Bits(),
                            bitmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height()));
  // Black moved halfway to white, truncated: 0 + 255 * 128 / 255 = 128.
  EXPECT_EQ(levels, (std::set<TColor32>{kBackground, Color32(128, 128, 128)}));
}

TEST_F(TextTest, MissingFamiliesFallBackToPlainSans) {
  struct TCase {
    const char* Requested;
    const char* Family;
  };
  const TCase cases[] = {
      {"Verdana", kFallbackFamily},
      {"Tahoma", kFallbackFamily},
      {"Comic Sans MS", kFallbackFamily},
      {"Times New Roman", kFallbackFamily},  // fontconfig alone would pick a serif face
      {"Courier New", kFallbackFamily},
      {"No Such Family 4711", kFallbackFamily},
      {"", kFallbackFamily},
      {"DejaVu Serif", "DejaVu Serif"},  // installed: used as asked
      {"dejavu sans mono", "DejaVu Sans Mono"},
  };
  for (const TCase& c : cases) {
    for (uint8_t style : {uint8_t(0), kFontBold, uint8_t(kFontBold | kFontItalic)}) {
      EXPECT_EQ(FEngine->ResolvedFamily(TFontSpec{c.Requested, 10, style}), c.Family)
          << c.Requested << " style " << int(style);
    }
  }
  // The fallback draws exactly as the fallback family itself.
  EXPECT_EQ(Render("Fallback", TFontSpec{"Verdana", 12, 0}, true),
            Render("Fallback", TFontSpec{kFallbackFamily, 12, 0}, true));
  EXPECT_NE(Render("Fallback", TFontSpec{"DejaVu Serif", 12, 0}, true),
            Render("Fallback", TFontSpec{kFallbackFamily, 12, 0}, true));
}

TEST_F(TextTest, TextIsWindows1252) {
  // In Windows-1252, 0x93 and 0x94 are the two curved double quotes and 0x80 the euro sign; read
  // as Latin-1 they would be invisible control codes.
  const TFontSpec font{"DejaVu Sans", 24, 0};
  for (const char* text : {"\x93", "\x94", "\x80", "\xE9"}) {
    EXPECT_GT(FEngine->TextExtent(font, text).Width, 0) << int(uint8_t(text[0]));
    EXPECT_GT(LitPixels(Render(text, font, false)), 0) << int(uint8_t(text[0]));
  }
  EXPECT_NE(Render("\x93", font, false), Render("\x94", font, false));
  // Control codes and unassigned bytes take no room.
  EXPECT_EQ(FEngine->TextExtent(font, "a\tb\x81").Width, FEngine->TextExtent(font, "ab").Width);
}

TEST_F(TextTest, MultiLineTextStepsByTheLineHeight) {
  const int32_t lineHeight = FEngine->LineHeight(kSans);
  const TBitmap32 two = Render("I\r\nI", kSans, false, kWhite32, 60, 80, 4, 4);
  const TBitmap32 one = Render("I", kSans, false, kWhite32, 60, 80, 4, 4);
  const TBitmap32 lower = Render("I", kSans, false, kWhite32, 60, 80, 4, 4 + lineHeight);
  for (int32_t y = 0; y < two.Height(); ++y) {
    for (int32_t x = 0; x < two.Width(); ++x) {
      const bool expected = one.Pixel(x, y) != kBackground || lower.Pixel(x, y) != kBackground;
      ASSERT_EQ(two.Pixel(x, y) != kBackground, expected) << x << "," << y;
    }
  }
}

TEST_F(TextTest, ClippedAtTheBitmapEdges) {
  // The same text drawn partly outside a small bitmap shows exactly the matching part of a large
  // rendering, for both renderings and all four edges.
  const TFontSpec font{"DejaVu Sans", 20, kFontUnderline | kFontStrikeOut};
  const std::string text = "Edge\ncase";
  for (bool antiAliased : {false, true}) {
    const TBitmap32 whole = Render(text, font, antiAliased, kWhite32, 200, 120, 40, 30);
    struct TCase {
      int32_t X, Y, W, H;
    };
    for (TCase c : {TCase{-15, -12, 30, 20}, TCase{20, 10, 30, 25}, TCase{-60, 5, 40, 70},
                    TCase{0, -30, 100, 25}}) {
      const TBitmap32 part = Render(text, font, antiAliased, kWhite32, c.W, c.H, c.X, c.Y);
      for (int32_t y = 0; y < c.H; ++y) {
        for (int32_t x = 0; x < c.W; ++x) {
          ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x + 40 - c.X, y + 30 - c.Y))
              << antiAliased << " at " << x << "," << y << " case " << c.X << "," << c.Y;
        }
      }
    }
  }
}

TEST_F(TextTest, NothingIsDrawnOutsideTheClipRectangle) {
  const TRect clip{10, 8, 40, 20};
  TBitmap32 clipped(100, 40);
  clipped.Clear(kBackground);
  FEngine->RenderText(clipped, clip, 4, 4, "Clipped text", kSans, kWhite32, true);
  const TBitmap32 whole = Render("Clipped text", kSans, true, kWhite32, 100, 40, 4, 4);
  int32_t litInside = 0;
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
      ASSERT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : kBackground) << x << "," << y;
      litInside += inside && clipped.Pixel(x, y) != kBackground;
    }
  }
  EXPECT_GT(litInside, 0);
}

}  // namespace
}  // namespace saver
