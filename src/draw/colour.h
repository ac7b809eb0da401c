#pragma once
// Colour values as the package and the settings store them (Windows colour values) and their
// conversion to pixels.
#include <cstdint>

#include "draw/types.h"

namespace saver {

// A negative colour value names a colour of the user's desktop scheme by its index in the low
// byte (0x8000000F is the face colour of buttons). There is no desktop scheme to ask on every
// platform, so each index resolves to the colour of the classic default scheme, which is what
// authors saw when they picked such a colour.
constexpr TColor SystemColorCode(int32_t index) {
  return TColor(0x80000000u | (uint32_t(index) & 0xFFu));
}
constexpr bool IsSystemColor(TColor color) { return color < 0; }
constexpr bool IsNoneColor(TColor color) { return color == kColorNone; }

// The colour as a plain 0x00BBGGRR value: system colour codes resolved, any high byte dropped.
// "None" has no colour of its own and gives white (0x00FFFFFF), as the conversion always did;
// callers that give "none" a meaning test IsNoneColor first.
TColor ColorToRGB(TColor color);

// The colour as an opaque pixel (red and blue moved to their pixel places, alpha 255).
TColor32 ColorToPixel(TColor color);

}  // namespace saver
