#pragma once
// The background's pieces that start-up and every picture share.
#include "draw/types.h"
#include "runtime/random.h"

namespace saver {

// A colour with red, green and blue each drawn uniformly from 0 to 255, in that order.
TColor RandomColour(TRandom& random);

}  // namespace saver
