// Effects 101-102: a block of the new picture sweeps a rectangular spiral, from the centre out or
// from the corner in, drawn straight onto the canvas.
#include <algorithm>
#include <stdexcept>

#include "transitions/families.h"
#include "transitions/region_reveal.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

enum : int32_t { kSweepInsideOut = 1, kSweepOutsideIn };

}  // namespace

void PlaySweepInOut(TTransThread& t, int32_t kind) {
  if (kind != kSweepInsideOut && kind != kSweepOutsideIn)
    throw std::invalid_argument("PlaySweepInOut: unknown kind");
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  const int32_t w = t.FWidth, h = t.FHeight;
  const int32_t bw = Ceil(static_cast<long double>(w) / 8);
  const int32_t bh = Ceil(static_cast<long double>(h) / 8);
  // The speed comes from the height for both directions.
  const int32_t v = Ceil(static_cast<long double>(h) / (static_cast<long double>(n) / 4));

  const bool outward = kind == kSweepInsideOut;
  int32_t x, y, xMin, yMin, xMax, yMax;
  if (outward) {
    x = xMin = w / 2 - bw;
    y = yMin = h / 2 - bh;
    xMax = w / 2;
    yMax = h / 2;
  } else {
    x = y = 0;
    xMin = yMin = -1;
    xMax = Narrow(int64_t(w) - bw + 1);
    yMax = Narrow(int64_t(h) - bh + 1);
  }
  // Each turn widens the spiral by a block outwards, or narrows it inwards.
  const int32_t growX = outward ? bw : -bw;
  const int32_t growY = outward ? bh : -bh;
  int32_t vx = v, vy = 0;

  const int64_t lastStep = 4 * int64_t(n);
  bool done = false;
  for (int64_t i = 0; !done && i <= lastStep && !t.ShouldStop(); ++i) {
    t.BeginStep();
    const TRect block{std::max(x, 0), std::max(y, 0), std::min(Narrow(int64_t(x) + bw), w),
                      std::min(Narrow(int64_t(y) + bh), h)};
    t.FSrcRect = block;
    t.FDstRect = block;
    t.CopyFromNew();
    t.WaitNextStep();

    x = Narrow(int64_t(x) + vx);
    y = Narrow(int64_t(y) + vy);
    if (vx > 0 && x >= xMax) {
      x = xMax;
      vy = vx;
      vx = 0;
      yMin = Narrow(int64_t(yMin) - growY);
    } else if (vy > 0 && y >= yMax) {
      y = yMax;
      vx = -vy;
      vy = 0;
      xMax = Narrow(int64_t(xMax) + growX);
    } else if (vx < 0 && x <= xMin) {
      x = xMin;
      vy = vx;
      vx = 0;
      yMax = Narrow(int64_t(yMax) + growY);
    } else if (vy < 0 && y <= yMin) {
      y = yMin;
      vx = -vy;
      vy = 0;
      xMin = Narrow(int64_t(xMin) - growX);
    }
    done = outward ? (x <= 0 && y <= 0) : (xMax < xMin || yMax < yMin);
  }
}

}  // namespace saver
