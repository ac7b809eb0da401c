#pragma once
// Placing pictures, logos and captions in frames.
#include <cstdint>

#include "draw/bitmap32.h"
#include "package/display_values.h"
#include "runtime/random.h"

namespace saver {

// The largest rectangle of the picture's aspect ratio inside the area, centred (rounding half to
// even). With any value 0 the result is the whole area.
TRect FitRect(int32_t areaW, int32_t areaH, int32_t picW, int32_t picH);

// The target rectangle of a w x h picture in a W x H frame by size mode (TSizeMode; any other
// value fits the picture and moves it at random). The random placements draw from `random`.
TRect TargetRect(int32_t mode, int32_t frameW, int32_t frameH, int32_t w, int32_t h,
                 TRandom& random);

// The rectangle where an item of w x h goes in an area of areaW x areaH, by its anchor code (any
// code of TAnchor::Centre or above centres it) and margins. Formed in 64 bits: margins and sizes
// from a package cannot overflow it, and the rectangle is kept within what a TRect can hold.
TRect PlaceOnArea(int32_t areaW, int32_t areaH, int32_t w, int32_t h, int32_t anchor, int32_t mx,
                  int32_t my);

// Scales `picture` into `rect` of `frame` with bilinear filtering and blends it over the frame; a
// mask (drawn into `rect` of an opaque black layer) gives each pixel its opacity by its blue
// byte, so black hides the picture and white shows it. `makeOpaque` first makes the picture
// opaque. Failures fall back to a plain scaled draw; nothing is reported.
void ComposePicture(TBitmap32& picture, TBitmap32& frame, const TRect& rect, bool makeOpaque,
                    const TBitmap32* mask);

}  // namespace saver
