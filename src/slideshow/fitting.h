#pragma once
// Fitting pictures into frames.
#include <cstdint>

#include "draw/bitmap32.h"

namespace saver {

// The largest rectangle of the picture's aspect ratio inside the area, centred (rounding half to
// even). With any value 0 the result is the whole area.
TRect FitRect(int32_t areaW, int32_t areaH, int32_t picW, int32_t picH);

// Scales `picture` into `rect` of `frame` with bilinear filtering and blends it over the frame; a
// mask (drawn into `rect` of an opaque black layer) gives each pixel its opacity by its blue
// byte, so black hides the picture and white shows it. `makeOpaque` first makes the picture
// opaque. Failures fall back to a plain scaled draw; nothing is reported.
void ComposePicture(TBitmap32& picture, TBitmap32& frame, const TRect& rect, bool makeOpaque,
                    const TBitmap32* mask);

}  // namespace saver
