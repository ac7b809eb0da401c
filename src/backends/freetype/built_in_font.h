#pragma once
// The font engine's own face, DejaVu Sans, carried in the program: the last resort when the system
// has no fontconfig or no font at all, so that captions and messages are never lost for lack of a
// font. It is kept compressed (about 380 kB) and inflated when first needed.
#include <cstdint>
#include <string_view>
#include <vector>

namespace saver {

inline constexpr std::string_view kBuiltInFontFamily = "DejaVu Sans";

// The face's file (a TrueType font), inflated; throws std::runtime_error if the data is damaged.
std::vector<uint8_t> BuiltInFontFile();

}  // namespace saver
