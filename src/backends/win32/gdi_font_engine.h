#pragma once
// The font engine of the Windows back end: GDI picks, measures and draws the face.
//
// Choice of face: GDI's font mapper for the family, the pixel height (lfHeight = -pixels, the
// em height) and the style bits; a family that is not installed falls back as the mapper
// decides. Plain text asks for the non-anti-aliased quality, anti-aliased text for the grey
// anti-aliased one (never subpixel colours, which would tint the caption's colour).
//
// Metrics: the line height is the text metric's ascent plus descent. Every glyph is placed at the
// advances GDI measures for the anti-aliased face, so plain and anti-aliased text share their
// places and the extent. A line is drawn white on black into a DIB section, as coverage, then
// blended into the target in the caption's colour; GDI draws underline and strike-out with the
// glyphs. Fonts are made once and kept for the engine's life.
#include <memory>

#include "platform/font.h"

namespace saver {

// Throws std::runtime_error when GDI has no device context to measure with.
std::unique_ptr<TFontEngine> CreateGdiFontEngine();

}  // namespace saver
