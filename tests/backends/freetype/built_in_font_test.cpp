// The font engine's own face: where fontconfig finds no font at all, text is still drawn, in the
// engine's copy of DejaVu Sans, exactly as the system's DejaVu Sans draws it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "backends/freetype/built_in_font.h"
#include "backends/freetype/freetype_font_engine.h"
#include "draw/bitmap32.h"
#include "platform/font.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

TBitmap32 Render(TFontEngine& engine, const TFontSpec& font, std::string_view text) {
  TBitmap32 bitmap(260, 60);
  bitmap.Clear(kBlack32);
  engine.RenderText(bitmap, 4, 4, text, font, kWhite32, true);
  return bitmap;
}

int32_t Lit(const TBitmap32& bitmap) {
  int32_t n = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) != kBlack32;
  return n;
}

// FONTCONFIG_FILE set for a scope, and put back.
class TFontconfigFile {
 public:
  explicit TFontconfigFile(const std::string& file) {
    if (const char* old = std::getenv("FONTCONFIG_FILE")) FOld = old;
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
  }
  ~TFontconfigFile() {
    if (FOld) setenv("FONTCONFIG_FILE", FOld->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
  }

 private:
  std::optional<std::string> FOld;
};

TEST(BuiltInFontTest, WithoutAnyFontTheEnginesOwnDejaVuSansDrawsLikeTheSystemsOne) {
  const TFontSpec sans{"DejaVu Sans", 14, 0};
  const std::string text = "Caption \x80 \xE9t\xE9";
  // The system's DejaVu Sans, through fontconfig (read at the first text).
  const auto system = CreateFreeTypeFontEngine();
  ASSERT_EQ(system->ResolvedFamily(sans), "DejaVu Sans");
  const TBitmap32 expected = Render(*system, sans, text);

  // fontconfig with a configuration that names no font folder: it finds nothing.
  testing::TTempFolder folder;
  const std::string empty = (folder.Path() / "fonts.conf").string();
  std::ofstream(empty) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  TFontconfigFile noFonts(empty);
  const auto bare = CreateFreeTypeFontEngine();
  for (const char* family : {"DejaVu Sans", "Verdana", "DejaVu Serif", ""})
    EXPECT_EQ(bare->ResolvedFamily(TFontSpec{family, 10, 0}), kBuiltInFontFamily) << family;
  EXPECT_EQ(Render(*bare, sans, text), expected);
  EXPECT_EQ(bare->LineHeight(sans), system->LineHeight(sans));
  EXPECT_EQ(bare->TextExtent(sans, text).Width, system->TextExtent(sans, text).Width);
  // Bold, which the built-in face lacks, is made from it.
  const TFontSpec bold{"Verdana", 14, kFontBold};
  EXPECT_GT(Lit(Render(*bare, bold, text)), Lit(Render(*bare, sans, text)));
}

TEST(BuiltInFontTest, TheFontFileIsWhole) {
  const std::vector<uint8_t> file = BuiltInFontFile();
  ASSERT_GT(file.size(), 100000u);
  // A TrueType file: version 1.0, then its tables.
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x01);
  EXPECT_EQ(file[2], 0x00);
  EXPECT_EQ(file[3], 0x00);
}

}  // namespace
}  // namespace saver
