#pragma once
// The font engine of the headless and the Linux back ends: fontconfig finds the face, FreeType
// measures and renders it.
//
// Choice of face: fontconfig's best match for the family, weight and slant. fontconfig never
// fails a match, so when the family it returns is not the one asked for ("Verdana" and "Tahoma"
// on a Linux machine) the engine uses kFallbackFamily instead of fontconfig's pick, which can be
// a script or symbol face for some names; when that is missing too fontconfig's pick for a plain
// sans stands, and where fontconfig is not installed or finds no font at all, the engine's own
// copy of kFallbackFamily (built_in_font.h). Bold or italic that the chosen face lacks is
// synthesised. Faces are opened once and kept for the engine's life.
//
// Metrics: ascent and descent are the face's Windows metrics (OS/2 usWinAscent and
// usWinDescent) when it has them, so line heights come close to what the packages were laid out
// with; glyph advances are the hinted advances at the pixel size, rounded to whole pixels, and the
// same advances place the glyphs of plain and of anti-aliased text. No kerning is applied.
#include <memory>

#include "platform/font.h"

namespace saver {

inline constexpr char kFallbackFamily[] = "DejaVu Sans";

// Throws std::runtime_error when FreeType cannot be set up. fontconfig is loaded and read when a
// text is first drawn or measured (its absence is said once on stderr); a face is always found.
std::unique_ptr<TFontEngine> CreateFreeTypeFontEngine();

}  // namespace saver
