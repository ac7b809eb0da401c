/*
 * Decides whether a number given for a package field is one the field takes and, if not, returns
 * the text that says what it takes. CheckFieldValue tries the colour fields first, then one field
 * whose values do not form a single range, then a table of ranges; a name found in none of them
 * passes with any value. The code keeps no changing state, so calls may come in any order.
 */
#include "package/manifest_values.h"

#include <algorithm>
#include <array>

#include "draw/colour.h"
#include "package/display_values.h"

namespace saver {
namespace {

// The desktop scheme has 31 colours (indexes 0 to 30).
constexpr int64_t kSystemColourCount = 31;

struct TRange {
  std::string_view Name;
  int64_t Low, High;
  std::string_view Meaning;  // what the values are, for the message
};

// Looked up by exact name, with both limits included. The first row with the name decides, so a
// second row for the same field would have no effect.
constexpr std::array kRanges = {
    TRange{"Seconds", 1, INT32_MAX, "the display time in seconds, 1 or more"},
    TRange{"DisplayOrder", 0, 2, "0 (in turn), 1 (random, each once per round) or 2 (shuffle)"},
    TRange{"EffectSpeed", 1, 10, "a speed from 1 (slowest) to 10 (fastest)"},
    TRange{"GradientStyle", 1, 8, "a gradient style from 1 to 8"},
    TRange{"BackPictureMode", 0, 2, "0 (tile), 1 (fit) or 2 (centre)"},
    TRange{"Stretch", 0, 5, "a size mode from 0 to 5"},
    TRange{"LogoPosition", 0, 6, "an anchor from 0 to 6"},
    TRange{"LogoMarginX", -kMaxPlacementMargin, kMaxPlacementMargin, "a margin in pixels"},
    TRange{"LogoMarginY", -kMaxPlacementMargin, kMaxPlacementMargin, "a margin in pixels"},
    TRange{"CaptionAnchor", 0, 6, "an anchor from 0 to 6"},
    TRange{"CaptionX", -kMaxPlacementMargin, kMaxPlacementMargin, "a margin in pixels"},
    TRange{"CaptionY", -kMaxPlacementMargin, kMaxPlacementMargin, "a margin in pixels"},
    TRange{"CaptionSize", 0, kMaxCaptionSize, "a size in points (0: the font's default)"},
    // -2 is a Flash movie's: the saver's display time, without watching for the movie's end.
    TRange{"Duration", -2, INT32_MAX, "seconds, or 0 or -1 for the saver's display time (-2 for a Flash movie: that time, its end not watched)"},
    TRange{"SizeMode", kSizeModeFromSetting, 5, "-1 (the user's choice) or a size mode from 0 to 5"},
    TRange{"PictureFlags", 0, 7, "the sum of 1 (mirror left-right), 2 (mirror top-bottom), 4 (grey)"},
    TRange{"MaskFormat", 0, 2, "0 (bitmap), 1 (PNG) or 2 (GIF)"},
};

constexpr std::array<std::string_view, 5> kColourFields = {"BackColor1", "BackColor2", "LogoTransparentColor",
                                                           "CaptionColor", "CaptionBackColor"};

}  // namespace

bool IsColourField(std::string_view name) {
  return std::find(kColourFields.begin(), kColourFields.end(), name) != kColourFields.end();
}

bool IsColourValue(int64_t value) {
  if (value >= 0 && value <= 0x00FFFFFF) return true;
  if (value == kColorNone) return true;
  // A system colour code has bit 31 set, so it has to arrive here as a negative number. 0x8000000F
  // comes as -2147483633: its middle bits are zero and its low byte, 15, is under 31, so it
  // passes; 0x8000001F has 31 there and fails. The cast keeps only the low 32 bits, hence the
  // INT32_MIN test beside it.
  const uint32_t bits = uint32_t(int32_t(value));
  return value >= INT32_MIN && value < 0 && (bits & 0x7FFFFF00u) == 0 && (bits & 0xFFu) < kSystemColourCount;
}

std::optional<std::string> CheckFieldValue(std::string_view name, int64_t value) {
  if (IsColourField(name)) {
    if (IsColourValue(value)) return std::nullopt;
    return std::string("a colour is 0x00BBGGRR (0x000000 to 0xFFFFFF), a system colour code ") +
           "(0x80000000 to 0x8000001E) or the value for none (0x1FFFFFFF)";
  }
  // Zero lies between the allowed values and is refused, which one Low and High could not express.
  if (name == "ItemEffectSpeed") {
    if (value == -1 || (value >= 1 && value <= 10)) return std::nullopt;
    return std::string("-1 (the saver's effects and speed) or a speed from 1 to 10");
  }
  for (const TRange& range : kRanges)
    if (range.Name == name) {
      if (value >= range.Low && value <= range.High) return std::nullopt;
      return std::string(range.Meaning);
    }
  return std::nullopt;
}

}  // namespace saver
