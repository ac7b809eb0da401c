// The GDI font engine keeps the rules of the font seam (platform/font.h): sizes at 96 dots per
// inch, lines at CR LF or LF one line height apart, control characters without room, plain text
// without intermediate levels, the colour blended by coverage, nothing drawn outside the clip.
// The checks compare renderings with each other, so they hold for whichever face GDI maps to.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "backends/win32/gdi_font_engine.h"
#include "draw/bitmap32.h"
#include "platform/font.h"

namespace saver {
namespace {

constexpr TColor32 kBackground = kBlack32;
const TFontSpec kFont{"Tahoma", 12, 0};

class GdiFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FEngine = CreateGdiFontEngine().release(); }
  static void TearDownTestSuite() {
    delete FEngine;
    FEngine = nullptr;
  }

  // The text drawn at (x, y) on an opaque black bitmap, clipped to `clip` when it is not empty.
  static TBitmap32 Render(std::string_view text, const TFontSpec& font, bool antiAliased,
                          TColor32 colour = kWhite32, int32_t w = 220, int32_t h = 90, int32_t x = 4,
                          int32_t y = 4, TRect clip = {}) {
    TBitmap32 bitmap(w, h);
    bitmap.Clear(kBackground);
    FEngine->RenderText(bitmap, clip.IsEmpty() ? bitmap.BoundsRect() : clip, x, y, text, font, colour,
                        antiAliased);
    return bitmap;
  }

  static int32_t Lit(const TBitmap32& b, TRect r = {}) {
    if (r.IsEmpty()) r = b.BoundsRect();
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) n += b.Pixel(x, y) != kBackground;
    return n;
  }

  static std::set<TColor32> Levels(const TBitmap32& b) {
    return std::set<TColor32>(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
  }

  static TFontEngine* FEngine;
};

TFontEngine* GdiFonts::FEngine = nullptr;

TEST_F(GdiFonts, ExtentAndLineHeightGrowWithSize) {
  TTextExtent previous;
  for (int32_t size : {6, 8, 10, 12, 18, 24, 36, -48}) {
    const TFontSpec font{kFont.Name, size, 0};
    const TTextExtent extent = FEngine->TextExtent(font, "Hello, world");
    EXPECT_GT(extent.Width, previous.Width) << size;
    EXPECT_GT(extent.Height, previous.Height) << size;
    // The em is the point size at 96 dots per inch; a line is its ascent plus descent, a little
    // more than an em.
    EXPECT_EQ(extent.Height, FEngine->LineHeight(font)) << size;
    EXPECT_GE(extent.Height, PointsToPixels(size)) << size;
    EXPECT_LE(extent.Height, PointsToPixels(size) * 3 / 2 + 1) << size;
    previous = extent;
  }
  EXPECT_EQ(FEngine->LineHeight(TFontSpec{kFont.Name, 0, 0}), FEngine->LineHeight(TFontSpec{kFont.Name, 12, 0}));
}

TEST_F(GdiFonts, ExtentCountsLinesAndTakesTheWidestLine) {
  const int32_t line = FEngine->LineHeight(kFont);
  const int32_t shortWidth = FEngine->TextExtent(kFont, "ab").Width;
  const int32_t longWidth = FEngine->TextExtent(kFont, "abcdefgh").Width;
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
      {"a\tb\x81\x7F", {shortWidth, line}},
      {"A", {FEngine->TextExtent(kFont, "A").Width, line}},
      {"gjpqy", {FEngine->TextExtent(kFont, "gjpqy").Width, line}},
  };
  for (const TCase& c : cases) EXPECT_EQ(FEngine->TextExtent(kFont, c.Text), c.Expected) << c.Text;
}

TEST_F(GdiFonts, TwoLinesAreOneLineHeightApart) {
  const int32_t line = FEngine->LineHeight(kFont);
  const TBitmap32 two = Render("Ij\r\nIj", kFont, false);
  const TBitmap32 first = Render("Ij", kFont, false);
  const TBitmap32 second = Render("Ij", kFont, false, kWhite32, 220, 90, 4, 4 + line);
  for (int32_t y = 0; y < two.Height(); ++y)
    for (int32_t x = 0; x < two.Width(); ++x)
      ASSERT_EQ(two.Pixel(x, y) != kBackground, first.Pixel(x, y) != kBackground || second.Pixel(x, y) != kBackground)
          << x << "," << y;
  EXPECT_GT(Lit(second), 0);
}

TEST_F(GdiFonts, PlainTextHasFullCoverageOnlyAntiAliasedHasPartial) {
  const TColor32 colour = Color32(255, 200, 0);
  const std::set<TColor32> plain = Levels(Render("Quiet waves 0123", kFont, false, colour));
  EXPECT_EQ(plain, (std::set<TColor32>{kBackground, colour}));
  const std::set<TColor32> smooth = Levels(Render("Quiet waves 0123", kFont, true, colour));
  EXPECT_TRUE(smooth.count(colour));
  EXPECT_GT(smooth.size(), 10u);
  // Over black each level is the colour scaled down: never a tint of another hue.
  for (TColor32 c : smooth) {
    EXPECT_EQ(BlueComponent(c), 0) << std::hex << c;
    EXPECT_LE(GreenComponent(c), RedComponent(c)) << std::hex << c;
  }
}

TEST_F(GdiFonts, PlainAndAntiAliasedShareTheExtent) {
  const std::string text = "Wide WWW text";
  const TTextExtent extent = FEngine->TextExtent(kFont, text);
  for (bool antiAliased : {false, true}) {
    const TBitmap32 b = Render(text, kFont, antiAliased);
    EXPECT_GT(Lit(b, TRect{4, 4, 4 + extent.Width, 4 + extent.Height}), 20) << antiAliased;
    EXPECT_EQ(Lit(b, TRect{4 + extent.Width + 2, 0, b.Width(), b.Height()}), 0) << antiAliased;
    EXPECT_EQ(Lit(b, TRect{0, 4 + extent.Height, b.Width(), b.Height()}), 0) << antiAliased;
  }
}

TEST_F(GdiFonts, TranslucentColourBlendsOverTheTarget) {
  // Black moved halfway to white, truncated: 255 * 128 / 255 = 128.
  EXPECT_EQ(Levels(Render("Block", kFont, false, Color32(255, 255, 255, 128))),
            (std::set<TColor32>{kBackground, Color32(128, 128, 128)}));
}

TEST_F(GdiFonts, BoldIsWiderAndInkier) {
  const TFontSpec bold{kFont.Name, 14, kFontBold};
  const TFontSpec regular{kFont.Name, 14, 0};
  EXPECT_GT(FEngine->TextExtent(bold, "Caption text").Width, FEngine->TextExtent(regular, "Caption text").Width);
  EXPECT_GT(Lit(Render("Caption text", bold, false)), Lit(Render("Caption text", regular, false)));
}

TEST_F(GdiFonts, UnderlineBelowAndStrikeOutAboveTheBaselineAcrossTheText) {
  // Dots sit on the baseline and leave most rows empty; a decoration fills a row the dots do not.
  const std::string text = ". . . .";
  const int32_t width = FEngine->TextExtent(kFont, text).Width;
  const TBitmap32 plain = Render(text, kFont, false);
  int32_t dotTop = -1, dotBottom = -1;
  for (int32_t y = 0; y < plain.Height(); ++y)
    if (Lit(plain, TRect{0, y, plain.Width(), y + 1}) > 0) {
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
    const TBitmap32 decorated = Render(text, TFontSpec{kFont.Name, kFont.Size, c.Style}, false);
    bool below = false, above = false;
    for (int32_t y = 0; y < decorated.Height(); ++y) {
      const TRect row{0, y, decorated.Width(), y + 1};
      if (Lit(decorated, row) < width * 3 / 4 || Lit(plain, row) > 0) continue;
      below |= y > dotBottom;
      above |= y < dotTop;
      // Along the text's width, not beyond it.
      EXPECT_EQ(Lit(decorated, TRect{4 + width + 1, y, decorated.Width(), y + 1}), 0) << y;
      EXPECT_EQ(decorated.Pixel(3, y), kBackground) << y;
    }
    EXPECT_EQ(below, c.Below) << int(c.Style);
    EXPECT_EQ(above, c.Above) << int(c.Style);
  }
}

TEST_F(GdiFonts, TextIsWindows1252) {
  // 0x93 and 0x94 are the curved double quotes and 0x80 the euro sign, not control codes.
  const TFontSpec font{kFont.Name, 24, 0};
  for (const char* text : {"\x93", "\x94", "\x80", "\xE9"}) {
    EXPECT_GT(FEngine->TextExtent(font, text).Width, 0) << int(uint8_t(text[0]));
    EXPECT_GT(Lit(Render(text, font, false)), 0) << int(uint8_t(text[0]));
  }
  EXPECT_NE(Render("\x93", font, false), Render("\x94", font, false));
  EXPECT_EQ(Render("a\tb\x81", font, true), Render("ab", font, true));
}

TEST_F(GdiFonts, NothingIsDrawnOutsideTheClipOrTheTarget) {
  // Drawn clipped, or partly off a small bitmap, the text shows exactly the matching part of the
  // unclipped rendering.
  const TFontSpec font{kFont.Name, 20, kFontUnderline | kFontStrikeOut};
  const std::string text = "Edge\ncase";
  for (bool antiAliased : {false, true}) {
    const TBitmap32 whole = Render(text, font, antiAliased, kWhite32, 200, 120, 40, 30);
    const TRect clip{50, 40, 90, 75};
    const TBitmap32 clipped = Render(text, font, antiAliased, kWhite32, 200, 120, 40, 30, clip);
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
        ASSERT_EQ(clipped.Pixel(x, y), inside ? whole.Pixel(x, y) : kBackground) << x << "," << y;
      }
    EXPECT_GT(Lit(clipped), 10);
    struct TCase {
      int32_t X, Y, W, H;
    };
    for (TCase c : {TCase{-15, -12, 30, 20}, TCase{20, 10, 30, 25}, TCase{-60, 5, 40, 70}, TCase{0, -30, 100, 25}}) {
      const TBitmap32 part = Render(text, font, antiAliased, kWhite32, c.W, c.H, c.X, c.Y);
      for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x)
          ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x + 40 - c.X, y + 30 - c.Y))
              << antiAliased << " at " << x << "," << y << " case " << c.X << "," << c.Y;
    }
  }
}

// A TrueType family GDI has, whichever the system is.
std::wstring InstalledFamily() {
  std::wstring found;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(
      dc, &query,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM out) -> int {
        if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == L'@') return 1;
        *reinterpret_cast<std::wstring*>(out) = font->lfFaceName;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

TEST_F(GdiFonts, ResolvedFamilyIsTheFaceGdiDrawsWith) {
  const std::wstring installed = InstalledFamily();
  ASSERT_FALSE(installed.empty());
  ASSERT_TRUE(std::all_of(installed.begin(), installed.end(), [](wchar_t c) { return c < 0x80; }));
  const std::string name(installed.begin(), installed.end());
  EXPECT_EQ(FEngine->ResolvedFamily(TFontSpec{name, 10, 0}), name);
  const std::string fallback = FEngine->ResolvedFamily(TFontSpec{"No Such Family 4711", 10, 0});
  EXPECT_FALSE(fallback.empty());
  EXPECT_NE(fallback, "No Such Family 4711");
}

}  // namespace
}  // namespace saver
