// The GDI font engine: the font seam's contract (support/font_engine_contract.h), and the family
// it resolves being the face GDI draws with.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "backends/win32/gdi_font_engine.h"
#include "platform/font.h"
#include "support/font_engine_contract.h"

namespace saver {
namespace {

// Passed to the typed contract suite as its parameter: the suite gets its engine from Create and
// its family names from the constants, while the test below checks name resolution directly.
struct TGdiKind {
  static std::unique_ptr<TFontEngine> Create() { return CreateGdiFontEngine(); }
  static constexpr const char* kFamily = "Tahoma";
  static constexpr const char* kBoldFamilies[] = {"Tahoma"};
};

// A TrueType family GDI has, whichever the system is.
std::wstring InstalledFamily() {
  std::wstring found;
  LOGFONTW query{};
  // With this character set and the empty face name left by the zeroed query, GDI enumerates the
  // fonts of every character set.
  query.lfCharSet = DEFAULT_CHARSET;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(
      dc, &query,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM out) -> int {
        // Returning 1 continues the enumeration; names starting with '@' are the vertical variants
        // of East Asian fonts.
        if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == L'@') return 1;
        *reinterpret_cast<std::wstring*>(out) = font->lfFaceName;
        // Zero stops at the first match; without one, found stays empty.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

TEST(GdiFonts, ResolvedFamilyIsTheFaceGdiDrawsWith) {
  const std::unique_ptr<TFontEngine> engine = CreateGdiFontEngine();
  const std::wstring installed = InstalledFamily();
  ASSERT_FALSE(installed.empty());
  // The next line narrows each wchar_t to one char, which keeps the name intact only for ASCII.
  ASSERT_TRUE(std::all_of(installed.begin(), installed.end(), [](wchar_t c) { return c < 0x80; }));
  const std::string name(installed.begin(), installed.end());
  EXPECT_EQ(engine->ResolvedFamily(TFontSpec{name, 10, 0}), name);
  const std::string fallback = engine->ResolvedFamily(TFontSpec{"No Such Family 4711", 10, 0});
  EXPECT_FALSE(fallback.empty());
  EXPECT_NE(fallback, "No Such Family 4711");
}

}  // namespace

namespace testing {
// The macro must be expanded in the namespace that defines the suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Gdi, FontEngineContract, TGdiKind);
}  // namespace testing

}  // namespace saver
