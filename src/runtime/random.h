#pragma once
// The random source of the run. A linear congruential generator (seed x 134775813 + 1, the draw
// taken from the high 32 bits of seed x range), so a fixed seed gives a repeatable run. Not thread-safe: each thread owns its own generator.
#include <cstdint>

namespace saver {

class TRandom {
 public:
  explicit TRandom(uint32_t seed = 0) : FSeed(seed) {}
  uint32_t Seed() const { return FSeed; }
  void SetSeed(uint32_t seed) { FSeed = seed; }
  // A uniform integer in 0 .. range - 1; 0 when range <= 0.
  int32_t Next(int32_t range);
  // A uniform number in [0, 1).
  double NextDouble();

 private:
  uint32_t Step() { return FSeed = FSeed * 134775813u + 1u; }
  uint32_t FSeed;
};

}  // namespace saver
