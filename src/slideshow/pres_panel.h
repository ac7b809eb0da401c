#pragma once
// The presentation's control panel as it is drawn: 193 x 41 with a raised inner bevel, holding
// the five actions as buttons with 28 x 28 glyphs (Play, Pause, Back, Next, Close), disabled ones
// greyed. Where each button lies, and which one a point of the panel hits.
#include <array>
#include <cstdint>
#include <optional>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

enum class TPresAction { ActPlay, ActPause, ActBack, ActNext, ActClose };
inline constexpr int kPresActionCount = 5;
inline constexpr int32_t kPresPanelWidth = 193;
inline constexpr int32_t kPresPanelHeight = 41;
// The panel stands this far above the bottom of the screen.
inline constexpr int32_t kPresPanelBottomMargin = 20;
// And at least this far from a caption it would otherwise cover.
inline constexpr int32_t kPresPanelCaptionGap = 8;

struct TPresActionInfo {
  const char* Caption;  // with its accelerator after "&"
  const char* Hint;
  char Accelerator;     // the key that runs it with Alt
};
const TPresActionInfo& PresActionInfo(TPresAction action);

using TPresActionStates = std::array<bool, kPresActionCount>;  // enabled, by action

// The button of `action`, in the panel's own coordinates.
TRect PresButtonRect(TPresAction action);
// The button under a point of the panel, if any.
std::optional<TPresAction> PresButtonAt(TPoint point);
// The panel at its size, its buttons as enabled.
TBitmap32 DrawPresPanel(const TPresActionStates& enabled);

}  // namespace saver
