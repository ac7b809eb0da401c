// The number of steps of a slideshow transition, from the speed setting and the window width.
#include "transitions/trans_engine.h"
#include "transitions/trans_math.h"

namespace saver {

namespace {

// The two widths the speed scale was tuned for; every other width follows the formula.
constexpr int32_t kStepsAt800[10] = {800, 600, 400, 200, 100, 60, 40, 20, 8, 4};
constexpr int32_t kStepsAt1024[10] = {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4};

}  // namespace

int32_t StepCountFor(int32_t speed, int32_t windowWidth) {
  // A speed outside 1..10 can only come from an edited registry value or package field.
  const int32_t s = ClampSpeed(speed);
  if (windowWidth == 800) return kStepsAt800[s - 1];
  if (windowWidth == 1024) return kStepsAt1024[s - 1];
  // Multiples of 4, so that the staggered strips of the slide family come to rest in place.
  return windowWidth / s / 4 * 4;
}

}  // namespace saver
