#pragma once
// The font seam: what the slideshow needs of text (captions and overlay texts). Each back end
// provides one engine; the core only ever talks to this interface.
//
// Units and rules every engine keeps:
// - Text is 8-bit Windows-1252, the package's code page; engines convert it to Unicode.
// - Sizes are in points and become pixels at 96 DPI (pixels = points x 96 / 72, rounded to
//   nearest), the resolution of the screens the packages were authored on, so a caption covers
//   the same number of pixels everywhere. A negative size counts by its magnitude; at least one
//   pixel.
// - A text is split into lines at CR LF or LF. Lines are drawn left-aligned, one line height
//   apart; other control characters (below 32, DEL and the unassigned bytes of the code page)
//   are not drawn and take no room.
// - The line height is a canvas's TextHeight("A"): the font's ascent plus descent in pixels,
//   whatever the text contains.
// - Engines are used from the main thread only (all drawing of the slideshow happens there; the
//   transition worker draws no text) and are not safe to share between threads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

// Style bits as a caption record stores them.
constexpr uint8_t kFontUnderline = 0x01;
constexpr uint8_t kFontBold = 0x02;
constexpr uint8_t kFontItalic = 0x04;
constexpr uint8_t kFontStrikeOut = 0x08;

struct TFontSpec {
  std::string Name;  // family name, Windows-1252; a family that is not installed falls back
  int32_t Size = 8;  // points
  uint8_t Style = 0; // kFont* bits
};

struct TTextExtent {
  int32_t Width = 0;   // widest line, in pixels (sum of the glyphs' advances)
  int32_t Height = 0;  // number of lines x line height
  friend bool operator==(const TTextExtent&, const TTextExtent&) = default;
};

constexpr int32_t kScreenDpi = 96;
constexpr int32_t kPointsPerInch = 72;

// The height a font of size 0 gets: as with the system's font height of 0, the font's default
// size rather than nothing (12 points).
constexpr int32_t kDefaultFontPixels = 16;

constexpr int32_t PointsToPixels(int32_t points) {
  if (points == 0) return kDefaultFontPixels;
  const int64_t magnitude = points < 0 ? -int64_t(points) : int64_t(points);
  const int64_t pixels = (magnitude * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch;
  return pixels < 1 ? 1 : int32_t(pixels);
}

// The lines of a text, split at CR LF or LF; the CR of a CR LF is not part of its line. An empty
// text has no lines; a text ending in a line break has an empty last line.
inline std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
}

class TFontEngine {
 public:
  virtual ~TFontEngine() = default;

  // The family of the face that draws this font: the requested one when it is installed,
  // otherwise the fallback's.
  virtual std::string ResolvedFamily(const TFontSpec& font) = 0;

  // Ascent plus descent in pixels: the step from one line to the next.
  virtual int32_t LineHeight(const TFontSpec& font) = 0;

  // The size of the text's bounding rectangle when drawn at (0, 0). An empty text is 0 x 0.
  virtual TTextExtent TextExtent(const TFontSpec& font, std::string_view text) = 0;

  // Draws the text with the top-left corner of its first line at (x, y), in `colour` (blended by
  // the colour's alpha). Plain text (antiAliased false) sets pixels fully or not at all;
  // anti-aliased text blends each pixel by the glyph's coverage. Underline and strike-out run
  // along each line's width. Nothing is drawn outside `clip` or outside the target.
  virtual void RenderText(TBitmap32& target, const TRect& clip, int32_t x, int32_t y,
                          std::string_view text, const TFontSpec& font, TColor32 colour,
                          bool antiAliased) = 0;

  // The same, clipped by the target's bounds only.
  void RenderText(TBitmap32& target, int32_t x, int32_t y, std::string_view text,
                  const TFontSpec& font, TColor32 colour, bool antiAliased) {
    RenderText(target, target.BoundsRect(), x, y, text, font, colour, antiAliased);
  }
};

}  // namespace saver
