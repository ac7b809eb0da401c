#pragma once
// The values of the package fields and settings that say how items are shown: size modes, display
// orders, anchors and caption shadows. Records store them as plain 32-bit numbers, and numbers outside these names
// still have a meaning where the player gives them one (a size mode outside 0..5 fits the picture
// and places it at random; an anchor of 6 or more centres).
#include <cstdint>

namespace saver {

// The "Stretch" setting (the size choice plus the position choice of the configuration panel),
// also a picture entry's SizeMode and the background picture's mode.
enum class TSizeMode : int32_t {
  Fit = 0,                 // resize to fit the screen, centred (scales up as well as down)
  Stretch = 1,             // stretch over the whole screen
  OwnSizeCentred = 2,      // do not change the size, centred
  OwnSizeRandom = 3,       // do not change the size, at a random position
  FitIfTooBigCentred = 4,  // resize only if too big to fit, centred
  FitIfTooBigRandom = 5,   // resize only if too big to fit, at a random position
};
// A picture entry's SizeMode that means "the Stretch setting".
inline constexpr int32_t kSizeModeFromSetting = -1;
// The position choice, added to the size choices that can leave room around the picture.
inline constexpr int32_t kPositionCentred = 0;
inline constexpr int32_t kPositionRandom = 1;

// How the background picture is drawn (BackPictureMode).
enum class TBackPictureMode : int32_t {
  Tile = 0,
  Fit = 1,
  Centre = 2,  // and every other value; too large a picture is fitted instead
};

// The "DisplayOrder" setting.
enum class TDisplayOrder : int32_t {
  Sequential = 0,
  Random = 1,   // each item once per round, in a random order
  Shuffle = 2,  // one random order, repeated
};

constexpr bool IsDisplayOrder(int32_t value) {
  return value >= int32_t(TDisplayOrder::Sequential) && value <= int32_t(TDisplayOrder::Shuffle);
}

// Where the logo and captions go: the anchor codes of LogoPosition and CaptionAnchor. In the
// centred directions the margin moves the item instead of keeping it off an edge.
enum class TAnchor : int32_t {
  TopLeft = 0,
  TopRight = 1,
  TopCentre = 2,
  BottomLeft = 3,
  BottomRight = 4,
  BottomCentre = 5,
  Centre = 6,  // and every larger code
};

// A caption's shadow (CaptionShadow): 0 none; 2 a soft shadow, blurred, which keeps light letters
// readable on light pictures; any other value the record's own hard shadow, one pixel right and
// down in black.
enum class TCaptionShadow : int32_t { None = 0, Hard = 1, Soft = 2 };

constexpr TCaptionShadow CaptionShadowOf(int32_t value) {
  if (value == 0) return TCaptionShadow::None;
  return value == int32_t(TCaptionShadow::Soft) ? TCaptionShadow::Soft : TCaptionShadow::Hard;
}

}  // namespace saver
