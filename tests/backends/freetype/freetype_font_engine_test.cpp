// The FreeType font engine: the font seam's contract (support/font_engine_contract.h), and what
// is FreeType's own: the faces fontconfig finds and the fallback for the Windows families, the
// slant of italics, decorations drawn by the engine itself across whole rows, and blending.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "backends/freetype/freetype_font_engine.h"
#include "draw/bitmap32.h"
#include "platform/font.h"
#include "support/font_engine_contract.h"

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

struct TFreeTypeKind {
  static std::unique_ptr<TFontEngine> Create() { return CreateFreeTypeFontEngine(); }
  static constexpr const char* kFamily = "DejaVu Sans";
  // A family that is not installed is drawn bold as the fallback is.
  static constexpr const char* kBoldFamilies[] = {"DejaVu Sans", "Verdana"};
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(FreeType, FontEngineContract, TFreeTypeKind);
}  // namespace testing

}  // namespace saver
