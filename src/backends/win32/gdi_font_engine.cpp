/*
 * Measures and draws Windows-1252 text through one memory device context shared by all methods.
 * The context keeps whichever font was selected last, so each method that measures or draws
 * selects its own font first. RenderText splits the text into lines, takes each line's advances
 * from the anti-aliased font and cuts out the visible band; DrawLine then lends the same context
 * to a DIB section, draws there and blends the result into the target. Fonts come from a cache
 * that lasts as long as the engine.
 */
#include "backends/win32/gdi_font_engine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/windows_api.h"
#include "backends/win32/windows_text.h"
#include "draw/blend.h"
#include "text/windows1252.h"

namespace saver {

namespace {

// The C0 range, DEL and the C1 range: 0x1F and 0x9F are controls, 0x20 and 0xA0 are not.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// A line's characters as UTF-16, without the control characters, which take no room.
std::wstring DrawnCharacters(std::string_view line) {
  std::wstring wide;
  wide.reserve(line.size());
  for (unsigned char c : line) {
    const char32_t cp = Windows1252ToUnicode(c);
    // One UTF-16 unit is enough, since no Windows-1252 character lies above U+FFFF.
    if (!IsControl(cp)) wide += wchar_t(cp);
  }
  return wide;
}

class TGdiFontEngine final : public TFontEngine {
 public:
  TGdiFontEngine() : FDc(CreateCompatibleDC(nullptr)) {
    if (!FDc) throw std::runtime_error("GDI has no device context for text");
    // With an opaque background each glyph's cell could paint over the overhang of the glyph
    // before it.
    SetBkMode(FDc, TRANSPARENT);
    SetTextColor(FDc, RGB(255, 255, 255));
    // The coordinates passed with each call place the text, not a current position kept in the
    // context.
    SetTextAlign(FDc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    FOldFont = SelectObject(FDc, GetStockObject(DEFAULT_GUI_FONT));
  }

  ~TGdiFontEngine() override {
    // GDI does not delete a font that is still selected into a context, so the original goes back
    // before the cache is emptied.
    SelectObject(FDc, FOldFont);
    for (auto& [key, font] : FFonts) DeleteObject(font);
    DeleteDC(FDc);
  }

  TGdiFontEngine(const TGdiFontEngine&) = delete;
  TGdiFontEngine& operator=(const TGdiFontEngine&) = delete;

  using TFontEngine::RenderText;

  std::string ResolvedFamily(const TFontSpec& font) override {
    SelectObject(FDc, Font(font, true));
    wchar_t face[LF_FACESIZE] = {};
    const int length = GetTextFaceW(FDc, LF_FACESIZE, face);
    std::string utf8;
    // The returned length counts the terminator, so the loop also stops at the first zero.
    for (int i = 0; i < length && face[i] != 0; ++i) AppendUtf8(utf8, char32_t(face[i]));
    return utf8;
  }

  int32_t LineHeight(const TFontSpec& font) override {
    SelectObject(FDc, Font(font, true));
    TEXTMETRICW metric{};
    // Without metrics the em height in pixels serves as the line height.
    if (!GetTextMetricsW(FDc, &metric)) return PointsToPixels(font.Size);
    return int32_t(metric.tmAscent + metric.tmDescent);
  }

  TTextExtent TextExtent(const TFontSpec& font, std::string_view text) override {
    const std::vector<std::string_view> lines = SplitTextLines(text);
    TTextExtent extent;
    for (std::string_view line : lines) {
      const std::vector<INT> advances = Advances(font, DrawnCharacters(line));
      int32_t width = 0;
      for (INT advance : advances) width += advance;
      extent.Width = std::max(extent.Width, width);
    }
    // Lines without characters add no width but still count here: three lines of height 19 give
    // 57, even if the middle one is empty.
    extent.Height = lines.empty() ? 0 : int32_t(lines.size()) * LineHeight(font);
    return extent;
  }

  void RenderText(TBitmap32& target, const TRect& clip, int32_t x, int32_t y, std::string_view text,
                  const TFontSpec& font, TColor32 colour, bool antiAliased) override {
    const TRect area = IntersectRect(clip, target.BoundsRect());
    if (area.IsEmpty() || text.empty()) return;
    const int32_t lineHeight = LineHeight(font);
    // Ink may reach beyond a line's cell and advances (italic overhang, descenders of a face
    // with small metrics), though not by more than an em.
    const int32_t margin = PointsToPixels(font.Size);
    int32_t top = y;
    for (std::string_view line : SplitTextLines(text)) {
      const std::wstring characters = DrawnCharacters(line);
      if (!characters.empty()) {
        const std::vector<INT> advances = Advances(font, characters);
        int32_t width = 0;
        for (INT advance : advances) width += advance;
        // With x 10, top 20, width 100, line height 19 and margin 16 the band is (-6, 4) to (126,
        // 55) before it is cut to the visible area.
        const TRect band = IntersectRect(
            TRect{x - margin, top - margin, x + width + margin, top + lineHeight + margin}, area);
        if (!band.IsEmpty()) DrawLine(target, band, x, top, characters, advances, font, colour, antiAliased);
      }
      // Empty and clipped lines move the position down too, so the later lines keep their places.
      top += lineHeight;
    }
  }

 private:
  using TFontKey = std::tuple<std::string, int32_t, uint8_t, bool>;

  HFONT Font(const TFontSpec& spec, bool antiAliased) {
    const int32_t pixels = PointsToPixels(spec.Size);
    // Other style bits are masked off, so they cannot split one font into several cache entries.
    const uint8_t style = spec.Style & (kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut);
    TFontKey key{spec.Name, pixels, style, antiAliased};
    if (auto it = FFonts.find(key); it != FFonts.end()) return it->second;
    LOGFONTW logFont{};
    // A negative height asks for the em height; a positive one would mean the whole cell, internal
    // leading included.
    logFont.lfHeight = -pixels;
    logFont.lfWeight = (style & kFontBold) ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = (style & kFontItalic) != 0;
    logFont.lfUnderline = (style & kFontUnderline) != 0;
    logFont.lfStrikeOut = (style & kFontStrikeOut) != 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = antiAliased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // At most 31 characters are copied, so the zeroed structure still ends the name with a
    // terminator.
    const std::wstring face = WideFrom1252(spec.Name).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), logFont.lfFaceName);
    HFONT font = CreateFontIndirectW(&logFont);
    // The stock font is cached under the same key, so a failed creation is not tried again.
    // Deleting a stock object in the destructor does no harm.
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    FFonts.emplace(std::move(key), font);
    return font;
  }

  // Each character's advance in the anti-aliased face: the one measure of plain and smooth text.
  std::vector<INT> Advances(const TFontSpec& font, const std::wstring& characters) {
    std::vector<INT> advances(characters.size());
    if (characters.empty()) return advances;
    SelectObject(FDc, Font(font, true));
    std::vector<INT> ends(characters.size());
    SIZE total{};
    if (!GetTextExtentExPointW(FDc, characters.data(), int(characters.size()), 0, nullptr, ends.data(), &total))
      return advances;
    // GDI reports running totals from the line's start: ends of 7, 12 and 20 become advances of 7,
    // 5 and 8.
    for (size_t i = 0; i < characters.size(); ++i) advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
    return advances;
  }

  // One line, its top-left corner at (x, top), drawn as white coverage into a DIB section that
  // covers `band` of the target, then blended into the target in `colour`.
  void DrawLine(TBitmap32& target, const TRect& band, int32_t x, int32_t top, const std::wstring& characters,
                const std::vector<INT>& advances, const TFontSpec& font, TColor32 colour, bool antiAliased) {
    // The section stays selected into FDc until this method returns, when the context gets its
    // earlier bitmap back.
    TDibSection dib(band.Width(), band.Height(), FDc);
    if (!dib.Valid()) return;
    std::memset(dib.Pixels(), 0, size_t(band.Width()) * size_t(band.Height()) * 4);
    SelectObject(FDc, Font(font, antiAliased));
    // The origin is relative to the band and may be negative: with x 10 and a band starting at 30,
    // drawing starts at -20 and the first 20 pixels are cut off.
    ExtTextOutW(FDc, x - band.Left, top - band.Top, 0, nullptr, characters.data(), UINT(characters.size()),
                advances.data());
    // Asked for again after the drawing, because Pixels() is what makes sure GDI's output has
    // arrived.
    const uint32_t* coverage = dib.Pixels();
    for (int32_t row = 0; row < band.Height(); ++row) {
      // Rows of 32-bit pixels need no padding, so the stride is exactly the band's width.
      const uint32_t* in = coverage + size_t(row) * size_t(band.Width());
      TColor32* out = target.ScanLine(band.Top + row) + band.Left;
      for (int32_t col = 0; col < band.Width(); ++col) {
        // Grey anti-aliasing gives equal channels; the largest stands for the pixel regardless.
        const uint32_t c = in[col];
        const uint8_t cover = std::max({uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        if (cover != 0) out[col] = BlendPixel(colour, out[col], cover);
      }
    }
  }

  HDC FDc = nullptr;
  HGDIOBJ FOldFont = nullptr;
  // Owns the fonts; the handles that Font returns stay valid until the engine is destroyed.
  std::map<TFontKey, HFONT> FFonts;
};

}  // namespace

std::unique_ptr<TFontEngine> CreateGdiFontEngine() { return std::make_unique<TGdiFontEngine>(); }

}  // namespace saver
