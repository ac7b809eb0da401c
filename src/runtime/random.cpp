/*
 * Draws numbers by scaling the next seed value; even an empty range advances the seed.
 */
#include "runtime/random.h"

namespace saver {

int32_t TRandom::Next(int32_t range) {
  uint32_t s = Step();
  if (range <= 0) return 0;
  return int32_t((uint64_t(s) * uint64_t(uint32_t(range))) >> 32);
}

double TRandom::NextDouble() { return double(Step()) / 4294967296.0; }

}  // namespace saver
