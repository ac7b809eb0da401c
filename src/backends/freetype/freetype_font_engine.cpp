/*
 * Draws and measures Windows-1252 text with FreeType faces. Each public call resolves the
 * requested font to a face, turns its point size into pixels and works line by line; LineWidth and
 * RenderText skip the same characters and take their steps from the same Advance, so a measured
 * width matches the drawn one. Faces, current sizes and advances are cached for the engine's life.
 * An FT_Face has one current size and one glyph slot, shared by all who use it, so the size is set
 * before a glyph is loaded and the slot is used before the next load.
 */
#include "backends/freetype/freetype_font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backends/freetype/built_in_font.h"
#include "backends/freetype/fontconfig_api.h"
#include "draw/blend.h"
#include "text/windows1252.h"

namespace saver {

namespace {

// Tests the converted code point, not the byte: byte 0x80 becomes the euro sign, U+20AC, and is
// drawn. Characters that match, tabs included, have neither ink nor advance.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Changes only A to Z, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through intact; accented capitals therefore stay distinct from their small letters.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToInt(double v) { return int32_t(std::lround(v)); }

// Copies share the same FT_Face, which belongs to the engine's FreeType library; nothing here
// closes it. The two flags tell LoadGlyph which style to imitate on the outline.
struct TResolvedFace {
  FT_Face Face = nullptr;
  std::string Family;  // UTF-8, as fontconfig names it
  bool SynthBold = false;
  bool SynthItalic = false;
};

// Vertical metrics of a face at one pixel size, in pixels relative to the baseline (down is
// positive).
struct TLineMetrics {
  // Ascent and Descent are both distances counted as positive, so their sum is the line height.
  // The two tops are offsets from the baseline, which makes StrikeTop negative for a line above
  // it.
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t UnderlineTop = 0;
  int32_t UnderlineThickness = 1;
  int32_t StrikeTop = 0;
  int32_t StrikeThickness = 1;
};

class TFreeTypeFontEngine final : public TFontEngine {
 public:
  TFreeTypeFontEngine() {
    if (FT_Init_FreeType(&FLibrary) != 0) throw std::runtime_error("FreeType cannot start");
  }

  // The body runs before the members are destroyed, so FBuiltInFile still holds its bytes while
  // FreeType closes the face that reads them.
  ~TFreeTypeFontEngine() override {
    // Closing the library closes every face it opened.
    FT_Done_FreeType(FLibrary);
    // FConfig is set only once the fontconfig table has been loaded, so this call has a table to
    // go through.
    if (FConfig) FcConfigDestroy(FConfig);
  }

  // A copy would hold the same library and configuration handles and release them a second time.
  TFreeTypeFontEngine(const TFreeTypeFontEngine&) = delete;
  TFreeTypeFontEngine& operator=(const TFreeTypeFontEngine&) = delete;

  using TFontEngine::RenderText;

  // Gives the family in use, which after a fallback differs from the one requested.
  std::string ResolvedFamily(const TFontSpec& font) override { return Resolve(font).Family; }

  int32_t LineHeight(const TFontSpec& font) override {
    const TResolvedFace& face = Resolve(font);
    const TLineMetrics m = Metrics(face, PointsToPixels(font.Size));
    return m.Ascent + m.Descent;
  }

  // The width is that of the widest line, as a sum of advances; ink that leans past the last
  // advance, as slanted glyphs may, is not counted.
  TTextExtent TextExtent(const TFontSpec& font, std::string_view text) override {
    const TResolvedFace& face = Resolve(font);
    const int32_t ppem = PointsToPixels(font.Size);
    const TLineMetrics m = Metrics(face, ppem);
    const std::vector<std::string_view> lines = SplitTextLines(text);
    TTextExtent extent;
    for (std::string_view line : lines) {
      extent.Width = std::max(extent.Width, LineWidth(face, ppem, line));
    }
    extent.Height = int32_t(lines.size()) * (m.Ascent + m.Descent);
    return extent;
  }

  void RenderText(TBitmap32& target, const TRect& clip, int32_t x, int32_t y,
                  std::string_view text, const TFontSpec& font, TColor32 colour,
                  bool antiAliased) override {
    // The area lies inside both the clip and the bitmap, and BlitGlyph and FillRows cut their work
    // to it, so they need no further bounds check on the rows they write.
    const TRect area = IntersectRect(clip, target.BoundsRect());
    if (area.IsEmpty() || text.empty()) return;
    const TResolvedFace& face = Resolve(font);
    const int32_t ppem = PointsToPixels(font.Size);
    const TLineMetrics m = Metrics(face, ppem);
    const FT_Int32 loadFlags = antiAliased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    const FT_Render_Mode renderMode = antiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;

    // Only glyphs that can reach the area are rendered: a glyph's ink stays within its line and
    // within one em of its pen position, so the cost follows the area, not the text.
    const int32_t lineHeight = m.Ascent + m.Descent;
    int32_t top = y;
    for (std::string_view line : SplitTextLines(text)) {
      const int32_t baseline = top + m.Ascent;
      // With a line height of 19, a ppem of 16 and an area starting at row 200, lines from top 166
      // on are considered, as 166 + 19 + 16 is 201.
      const bool lineVisible = top - ppem < area.Bottom && top + lineHeight + ppem > area.Top;
      int32_t penX = x;
      for (unsigned char c : line) {
        const char32_t cp = Windows1252ToUnicode(c);
        if (IsControl(cp)) continue;
        const FT_UInt glyph = FT_Get_Char_Index(face.Face, cp);
        // Must come before LoadGlyph: when the advance is not cached, Advance loads the glyph into
        // the same slot with its own flags. It is also needed for glyphs out of view, since the
        // pen and the underline depend on it.
        const int32_t advance = Advance(face, ppem, glyph);
        const bool glyphVisible = lineVisible && penX - ppem < area.Right && penX + advance + ppem > area.Left;
        if (glyphVisible && LoadGlyph(face, ppem, glyph, loadFlags) &&
            FT_Render_Glyph(face.Face->glyph, renderMode) == 0) {
          const FT_GlyphSlot slot = face.Face->glyph;
          // bitmap_top counts upwards from the baseline while rows count downwards, hence the
          // subtraction: baseline 116 and bitmap_top 12 put the first row at 104.
          BlitGlyph(target, area, slot->bitmap, penX + slot->bitmap_left,
                    baseline - slot->bitmap_top, colour);
        }
        penX += advance;
      }
      // The pen has reached the end of the line here, so x to penX is its full width; an empty
      // line gives an empty band.
      if (font.Style & kFontUnderline) {
        FillRows(target, area, x, penX, baseline + m.UnderlineTop, m.UnderlineThickness, colour);
      }
      if (font.Style & kFontStrikeOut) {
        FillRows(target, area, x, penX, baseline + m.StrikeTop, m.StrikeThickness, colour);
      }
      top += lineHeight;
    }
  }

 private:
  // fontconfig's best face for a family, weight and slant; Face stays empty when even the match
  // fails (a machine without fonts) or there is no fontconfig.
  TResolvedFace Match(const std::string& familyUtf8, bool bold, bool italic) {
    TResolvedFace result;
    // fontconfig is loaded, and reads its configuration and font lists, when a text is first
    // drawn or measured, not at start-up: most shows draw no text before their first picture, or
    // none at all.
    if (FConfig == nullptr && !FConfigFailed && FontconfigFunctions() == nullptr) FConfigFailed = true;
    // Either failure, of the library or of its configuration, is remembered, so later calls go
    // straight to the empty result.
    if (FConfig == nullptr && !FConfigFailed) {
      FConfig = FcInitLoadConfigAndFonts();
      FConfigFailed = FConfig == nullptr;
    }
    if (FConfig == nullptr) return result;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return result;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to precede FcFontMatch: the first applies the user's configured
    // rules and aliases, the second fills in what the pattern still lacks.
    FcConfigSubstitute(FConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(FConfig, pattern, &status);
    FcPatternDestroy(pattern);
    if (match == nullptr) return result;

    // The strings read into file and family belong to the match, so they are copied or used before
    // it is destroyed below. The initial values of index, weight and slant stand when the match
    // does not state them.
    FcChar8* file = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      // A face may carry several family names (a localised one, a style-specific one); the
      // request is met when any of them is the family asked for.
      const std::string wanted = AsciiLower(familyUtf8);
      // The first name is kept unless a later one equals the request. With names "A Sans" and "A
      // Sans Light", asking for "a sans light" reports the second, and SameFamily then accepts the
      // face.
      for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
        const std::string name(reinterpret_cast<const char*>(family));
        if (n == 0) result.Family = name;
        if (AsciiLower(name) == wanted) {
          result.Family = name;
          break;
        }
      }
      result.Face = OpenFace(reinterpret_cast<const char*>(file), index);
      // Semi-bold and heavier faces count as bold enough, and an oblique face as italic enough, so
      // neither is altered twice.
      result.SynthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
      result.SynthItalic = italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return result;
  }

  // A face that could not be opened never counts as the family, even when the name agrees, so
  // Resolve goes on to the fallback.
  static bool SameFamily(const TResolvedFace& face, const std::string& familyUtf8) {
    return face.Face != nullptr && AsciiLower(face.Family) == AsciiLower(familyUtf8);
  }

  // The size is not part of the key, as one face serves all sizes. The returned reference stays
  // valid for the engine's life: map nodes do not move and no entry is erased.
  const TResolvedFace& Resolve(const TFontSpec& font) {
    const bool bold = (font.Style & kFontBold) != 0;
    const bool italic = (font.Style & kFontItalic) != 0;
    auto key = std::make_tuple(AsciiLower(font.Name), bold, italic);
    if (auto it = FFaces.find(key); it != FFaces.end()) return it->second;

    const std::string wanted = DecodeWindows1252(font.Name);
    TResolvedFace face;
    if (!wanted.empty()) face = Match(wanted, bold, italic);
    // An empty name skips the first match and arrives here without a face, so it takes the
    // fallback as well.
    if (!SameFamily(face, wanted)) {
      TResolvedFace fallback = Match(kFallbackFamily, bold, italic);
      // The result for "sans-serif" is taken without comparing names, because that is a generic
      // alias and the match carries a real family's name.
      if (!SameFamily(fallback, kFallbackFamily)) fallback = Match("sans-serif", bold, italic);
      // If neither fallback opened, the first match is kept, whatever its family, provided it has
      // a face.
      if (fallback.Face != nullptr) face = std::move(fallback);
    }
    // The last resort: the engine's own copy of the fallback family.
    if (face.Face == nullptr) face = BuiltInFace(bold, italic);
    if (face.Face == nullptr) throw std::runtime_error("no font can be opened");
    return FFaces.emplace(std::move(key), std::move(face)).first->second;
  }

  // One face serves all four styles, with bold and italic both synthesised. The file is loaded
  // only while no face is open on it, since replacing the bytes would pull them from under
  // FreeType.
  TResolvedFace BuiltInFace(bool bold, bool italic) {
    TResolvedFace result;
    if (FBuiltInFace == nullptr) {
      // FreeType reads the face from this memory for as long as the face is open.
      FBuiltInFile = BuiltInFontFile();
      if (FT_New_Memory_Face(FLibrary, FBuiltInFile.data(), FT_Long(FBuiltInFile.size()), 0, &FBuiltInFace) != 0) {
        FBuiltInFace = nullptr;
        return result;
      }
      FT_Select_Charmap(FBuiltInFace, FT_ENCODING_UNICODE);
    }
    result.Face = FBuiltInFace;
    result.Family = std::string(kBuiltInFontFamily);
    result.SynthBold = bold;
    result.SynthItalic = italic;
    return result;
  }

  // Keyed by file and index because one font collection file can hold several faces. Different
  // family names that lead to the same face share one FT_Face, and with it its current size.
  FT_Face OpenFace(const std::string& file, int index) {
    const auto key = std::make_pair(file, index);
    if (auto it = FFiles.find(key); it != FFiles.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(FLibrary, file.c_str(), index, &face) != 0) return nullptr;
    // Windows-1252 text is converted to Unicode, so the Unicode map is the one to use.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FFiles.emplace(key, face);
    return face;
  }

  // Setting a size resets the hinting state, so it is done only when the size changes.
  void SetPixelSize(const TResolvedFace& face, int32_t ppem) {
    // A face seen for the first time gets an entry of 0, which differs from any positive size and
    // so forces the first setting.
    int32_t& current = FSizes[face.Face];
    if (current == ppem) return;
    current = ppem;
    if (FT_Set_Pixel_Sizes(face.Face, 0, FT_UInt(ppem)) != 0 && face.Face->num_fixed_sizes > 0) {
      // A bitmap-only face has fixed sizes; take the first rather than draw nothing.
      FT_Select_Size(face.Face, 0);
    }
  }

  TLineMetrics Metrics(const TResolvedFace& resolved, int32_t ppem) {
    SetPixelSize(resolved, ppem);
    const FT_Face face = resolved.Face;
    TLineMetrics m;
    if (!FT_IS_SCALABLE(face)) {
      // FreeType gives these in 1/64 pixel: an ascender of 1216 is 19 pixels.
      m.Ascent = int32_t(face->size->metrics.ascender >> 6);
      m.Descent = int32_t(-face->size->metrics.descender >> 6);
      m.UnderlineTop = std::max(1, m.Descent / 2);
      m.StrikeTop = -m.Ascent / 3;
      return m;
    }
    // Font units to pixels: at 16 pixels and 2048 units per em, a Windows ascent of 1901 gives
    // 14.85, so 15, and a descent of 483 gives 3.77, so 4; the line height is 19.
    const double scale = double(ppem) / double(face->units_per_EM);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a face that has no OS/2 table with version 0xFFFF.
    const bool hasOs2 = os2 != nullptr && os2->version != 0xFFFFu;
    if (hasOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
      m.Ascent = RoundToInt(os2->usWinAscent * scale);
      m.Descent = RoundToInt(os2->usWinDescent * scale);
    } else {
      m.Ascent = RoundToInt(face->ascender * scale);
      m.Descent = RoundToInt(-face->descender * scale);
    }
    m.UnderlineThickness = std::max(1, RoundToInt(face->underline_thickness * scale));
    // The face gives the centre of the underline; keep it inside the line's own cell.
    m.UnderlineTop = RoundToInt(-face->underline_position * scale) - m.UnderlineThickness / 2;
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires. Descent
    // 4 and thickness 1 allow rows 1 to 3; a descent of 1 leaves only row 1.
    m.UnderlineTop = std::clamp(m.UnderlineTop, 1, std::max(1, m.Descent - m.UnderlineThickness));
    if (hasOs2 && os2->yStrikeoutSize > 0) {
      m.StrikeThickness = std::max(1, RoundToInt(os2->yStrikeoutSize * scale));
      m.StrikeTop = -RoundToInt(os2->yStrikeoutPosition * scale);
    } else {
      m.StrikeThickness = m.UnderlineThickness;
      m.StrikeTop = -m.Ascent / 3;
    }
    return m;
  }

  // Leaves the glyph in the face's slot, where it lasts until the next load on that face. On false
  // the slot must not be used.
  bool LoadGlyph(const TResolvedFace& face, int32_t ppem, FT_UInt glyph, FT_Int32 flags) {
    SetPixelSize(face, ppem);
    if (FT_Load_Glyph(face.Face, glyph, flags) != 0) return false;
    if (face.SynthItalic) FT_GlyphSlot_Oblique(face.Face->glyph);
    if (face.SynthBold) FT_GlyphSlot_Embolden(face.Face->glyph);
    return true;
  }

  // The advance that both measuring and drawing use, whatever the rendering mode.
  int32_t Advance(const TResolvedFace& face, int32_t ppem, FT_UInt glyph) {
    // SynthBold is in the key because emboldening widens the advance; slanting leaves it alone, so
    // SynthItalic is not.
    const auto key = std::make_tuple(face.Face, ppem, face.SynthBold, glyph);
    if (auto it = FAdvances.find(key); it != FAdvances.end()) return it->second;
    int32_t advance = 0;
    if (LoadGlyph(face, ppem, glyph, FT_LOAD_TARGET_NORMAL)) {
      // Rounds 1/64 pixels to the nearest whole: 607 gives 9 and 608, exactly 9.5, gives 10.
      advance = int32_t((face.Face->glyph->advance.x + 32) >> 6);
    }
    // A glyph that fails to load is remembered with advance 0 and takes no room.
    FAdvances.emplace(key, advance);
    return advance;
  }

  int32_t LineWidth(const TResolvedFace& face, int32_t ppem, std::string_view line) {
    int32_t width = 0;
    for (unsigned char c : line) {
      const char32_t cp = Windows1252ToUnicode(c);
      if (IsControl(cp)) continue;
      width += Advance(face, ppem, FT_Get_Char_Index(face.Face, cp));
    }
    return width;
  }

  // Left and top are target coordinates of the bitmap's corner. A glyph without ink, such as a
  // space, has no rows or columns and ends at the empty check.
  static void BlitGlyph(TBitmap32& target, const TRect& area, const FT_Bitmap& bitmap,
                        int32_t left, int32_t top, TColor32 colour) {
    const int32_t rows = int32_t(bitmap.rows);
    const int32_t width = int32_t(bitmap.width);
    const int32_t y0 = std::max(area.Top, top);
    const int32_t y1 = std::min(area.Bottom, top + rows);
    const int32_t x0 = std::max(area.Left, left);
    const int32_t x1 = std::min(area.Right, left + width);
    if (y0 >= y1 || x0 >= x1) return;
    for (int32_t y = y0; y < y1; ++y) {
      // The pitch is signed, so the offset is computed in ptrdiff_t.
      const unsigned char* src = bitmap.buffer + ptrdiff_t(y - top) * bitmap.pitch;
      TColor32* dst = target.ScanLine(y);
      for (int32_t x = x0; x < x1; ++x) {
        const int32_t sx = x - left;
        uint32_t coverage = 0;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          // Eight pixels to a byte, leftmost in the highest bit: sx 10 is byte 1, mask 0x20.
          coverage = (src[sx >> 3] & (0x80 >> (sx & 7))) ? 255u : 0u;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
          coverage = src[sx];
          if (bitmap.num_grays != 256 && bitmap.num_grays > 1) {
            // Stretches other grey ranges to 0..255: level 8 of 17 becomes 8 * 255 / 16 = 127.
            coverage = coverage * 255u / uint32_t(bitmap.num_grays - 1);
          }
        }
        if (coverage != 0) dst[x] = BlendPixel(colour, dst[x], uint8_t(coverage));
      }
    }
  }

  static void FillRows(TBitmap32& target, const TRect& area, int32_t left, int32_t right,
                       int32_t top, int32_t height, TColor32 colour) {
    const TRect band = IntersectRect(TRect{left, top, right, top + height}, area);
    for (int32_t y = band.Top; y < band.Bottom; ++y) {
      TColor32* row = target.ScanLine(y);
      for (int32_t x = band.Left; x < band.Right; ++x) row[x] = BlendPixel(colour, row[x], 255);
    }
  }

  FT_Library FLibrary = nullptr;
  FcConfig* FConfig = nullptr;  // loaded by the first Match
  // Never cleared: once fontconfig has failed, each Match returns without a face.
  bool FConfigFailed = false;
  std::vector<uint8_t> FBuiltInFile;  // the built-in face's file, while the face is open
  FT_Face FBuiltInFace = nullptr;     // closed with the library
  // Keyed by the lower-cased name as given, bold and italic.
  std::map<std::tuple<std::string, bool, bool>, TResolvedFace> FFaces;
  std::map<std::pair<std::string, int>, FT_Face> FFiles;
  std::map<FT_Face, int32_t> FSizes;
  std::map<std::tuple<FT_Face, int32_t, bool, FT_UInt>, int32_t> FAdvances;
};

}  // namespace

std::unique_ptr<TFontEngine> CreateFreeTypeFontEngine() {
  return std::make_unique<TFreeTypeFontEngine>();
}

}  // namespace saver
