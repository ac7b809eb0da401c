#pragma once
// The background's pieces that start-up and every picture share.
#include "draw/types.h"
#include "platform/random.h"

namespace saver {

class TSSWindow;

// A colour with red, green and blue each drawn uniformly from 0 to 255, in that order.
TColor RandomColour(TRandom& random);

// The background made anew before a picture, when the package asks for it.
void RefreshBackground(TSSWindow& window);

}  // namespace saver
