#pragma once
// Pictures with structure for looking at transition effects: a labelled grid, whose cells show
// where each part of the picture went, and a photo-like scene, which shows what an effect looks
// like on the kind of picture a saver carries.
#include <cstdint>

#include "draw/bitmap32.h"

namespace saver {

class TFontEngine;

// Cells of about 1/8 of the width in two tones, each labelled with its column letter and row
// number when `fonts` can draw them.
TBitmap32 GridPicture(int32_t width, int32_t height, TFontEngine* fonts);
// A sky graded to the horizon, a sun, hills and a lake.
TBitmap32 ScenePicture(int32_t width, int32_t height);

}  // namespace saver
