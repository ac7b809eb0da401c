#pragma once
// The values a manifest may give the package's fields: the ranges the player gives a meaning to.
// A value outside them would build a saver that shows nothing or something the author did not
// ask for, so the manifest refuses it with a message that says what the field takes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transitions/effect_table.h"

namespace saver {

// The largest caption the player draws, in points.
inline constexpr int32_t kMaxCaptionSize = 500;
// How far a logo or caption may be moved from its anchor, in pixels either way.
inline constexpr int32_t kMaxPlacementMargin = 16384;
// The effects a selection may name: those of the effect table.
inline constexpr int32_t kFirstEffect = 1;
inline constexpr int32_t kLastEffect = kEffectCount;

// Why `value` is not a value of the fixed record's or a picture entry's field `name`, or nothing
// when it is one (fields without a rule take any value their type holds).
std::optional<std::string> CheckFieldValue(std::string_view name, int64_t value);

// True for the fields that hold colour values.
bool IsColourField(std::string_view name);

// True for a colour field's values: 0x00BBGGRR, a system colour code (0x80000000 plus an index
// of the desktop scheme) or the "none" value.
bool IsColourValue(int64_t value);

}  // namespace saver
