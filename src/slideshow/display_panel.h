#pragma once
// Where a movie or video item is shown: the bounds of the display panel for the item's size mode
// and the movie's natural rectangle, on the screen (not the window). Centred and randomly placed
// panels are one pixel wider and taller than the movie.
#include <cstdint>

#include "draw/types.h"
#include "runtime/random.h"

namespace saver {

// `mode`: the item's size mode (1 fills the screen; 2 and 4 centre the movie at its size, or fit
// it like 0 when it is larger than the screen; other modes place it at random, fitted first when
// it is larger). `movie`: the natural rectangle (0, 0, width, height).
TRect DisplayPanelBounds(int32_t mode, const TRect& movie, int32_t screenW, int32_t screenH, TRandom& random);

}  // namespace saver
