// Effects 71-76: the new picture appears through a growing (or closing) rounded shape.
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "transitions/families.h"
#include "transitions/region_reveal.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

// These values are the kinds that kEffects passes for effects 71 to 76. PlayEllipse checks the
// range by the first and last names, so the order and the start at 1 must stay.
enum : int32_t {
  kEllipseOut = 1,
  kEllipseIn,
  kEllipseFromLeft,
  kEllipseFromRight,
  kEllipseFromUp,
  kEllipseFromBottom
};

// The geometry of one run, filled in once by PlayEllipse and then only read, so a step's region
// depends on nothing but this and the step number.
struct TEllipseRun {
  int32_t Kind = 0;
  int32_t N = 0;
  int32_t W = 0;
  int32_t H = 0;
  int32_t Sx = 0;  // growth per step along each axis
  int32_t Sy = 0;
  // The picture's centre, rounded down for odd sizes; only the Out and In kinds use it.
  int32_t Cx = 0;
  int32_t Cy = 0;
  // "From Up" works on one row more than the picture (and its own vertical step), so that the
  // bottom edge the rounded rectangle leaves out falls below the picture.
  int32_t H1 = 0;
  int32_t Sy1 = 0;
};

// The 64-bit parameters make the arithmetic run in 64 bits before Narrow brings the result to 32.
int32_t Mul(int64_t a, int64_t b) { return Narrow(a * b); }
int32_t Add(int64_t a, int64_t b) { return Narrow(a + b); }

// The shrinking corner of the second phase: `size` at step 0.9 N, 0 at step 1.4 N.
int32_t SecondPhaseCorner(int64_t i, int32_t n, int32_t size) {
  // With N = 100 and size = 800, step 100 gives a shrink of 10 * 8 * 2 = 160 and so a corner of
  // about 640; step 140 gives 800 and a corner of 0. Later steps would go negative, hence the
  // clamp to 0.
  const long double shrink =
      (static_cast<long double>(i) - 0.9L * n) * (static_cast<long double>(size) / n) * 2;
  return std::max<int32_t>(0, Narrow(int64_t(size) - Ceil(shrink)));
}

// Gives the region where the new picture shows at step i, or nothing when the step has no shape.
// The From kinds work in two phases: a rounded shape centred on one edge grows until it spans the
// picture, then its corners shrink until it is a plain rectangle.
std::optional<TRegion> StepRegion(const TEllipseRun& r, int64_t i) {
  const int32_t w = r.W, h = r.H;
  if (r.Kind == kEllipseIn) {
    // Counts down from two thirds of N: with N = 30, k is 20 at step 0 and 0 at step 20.
    const int32_t k = Round(static_cast<long double>(r.N) / 1.5L - static_cast<long double>(i));
    const TRegion shape = TRegion::RoundRect(Add(r.Cx, -int64_t(k) * r.Sx),
                                             Add(r.Cy, -int64_t(k) * r.Sy),
                                             Add(r.Cx, int64_t(k) * r.Sx),
                                             Add(r.Cy, int64_t(k) * r.Sy), w, h);
    // The shape holds the old picture, so the new one shows in what the shape leaves uncovered; as
    // the shape shrinks, that part grows inward from the corners.
    return TRegion::Combine(shape, TRegion::Rectangle(0, 0, w, h), TCombineMode::Xor);
  }
  if (i == 0) return std::nullopt;
  switch (r.Kind) {
    case kEllipseOut: {
      const int32_t dx = Mul(i, r.Sx), dy = Mul(i, r.Sy);
      return TRegion::RoundRect(Add(r.Cx, -int64_t(dx)), Add(r.Cy, -int64_t(dy)), Add(r.Cx, dx),
                                Add(r.Cy, dy), w, h);
    }
    case kEllipseFromLeft: {
      const int32_t x = Mul(i, r.Sx);
      // With w = 800 and Sx = 27, the shape spans the width up to step 29 (783); step 30 gives 810
      // and starts the second phase.
      if (x <= w) return TRegion::RoundRect(-x, 0, x, Add(h, 1), w, h);
      return TRegion::RoundRect(-w, 0, w, Add(h, 1), SecondPhaseCorner(i, r.N, w),
                                SecondPhaseCorner(i, r.N, h));
    }
    case kEllipseFromRight: {
      const int32_t x = Mul(i, r.Sx);
      if (x <= w) return TRegion::RoundRect(w - x, 0, Add(w, x), Add(h, 1), w, h);
      return TRegion::RoundRect(0, 0, Mul(w, 2), Add(h, 1), SecondPhaseCorner(i, r.N, w),
                                SecondPhaseCorner(i, r.N, h));
    }
    case kEllipseFromUp: {
      const int32_t y = Mul(i, r.Sy1);
      if (y <= r.H1) return TRegion::RoundRect(0, -y, Add(w, 1), y, w, r.H1);
      return TRegion::RoundRect(0, -r.H1, Add(w, 1), r.H1, SecondPhaseCorner(i, r.N, w),
                                SecondPhaseCorner(i, r.N, r.H1));
    }
    case kEllipseFromBottom: {
      const int32_t y = Mul(i, r.Sy);
      if (y <= h) return TRegion::RoundRect(0, h - y, Add(w, 1), Add(h, y), w, h);
      return TRegion::RoundRect(0, 0, Add(w, 1), Mul(h, 2), SecondPhaseCorner(i, r.N, w),
                                SecondPhaseCorner(i, r.N, h));
    }
  }
  return std::nullopt;
}

// For N = 30 the last step is 21 for Out and In, and 46 for the others. At two thirds of N a
// centred shape is a third larger than the picture, enough for its rounded corners to clear the
// picture's. The edge kinds need the longer run because their corners reach 0 only at 1.4 N.
bool IsLastStep(const TEllipseRun& r, int64_t i) {
  const long double step = static_cast<long double>(i);
  if (r.Kind == kEllipseOut || r.Kind == kEllipseIn) return step > r.N / 1.5L;
  return step > 1.5L * r.N;
}

}  // namespace

void PlayEllipse(TTransThread& t, int32_t kind) {
  if (kind < kEllipseOut || kind > kEllipseFromBottom)
    throw std::invalid_argument("PlayEllipse: unknown kind");
  TEllipseRun run;
  run.Kind = kind;
  run.N = t.FStepCount;
  // Must come before the divisions by N below.
  if (run.N < 1) return;
  run.W = t.FWidth;
  run.H = t.FHeight;
  // Rounded up so that N steps cover the full size: 800 / 30 gives 27, and 30 * 27 = 810, where 26
  // would stop at 780.
  run.Sx = Ceil(static_cast<long double>(run.W) / run.N);
  run.Sy = Ceil(static_cast<long double>(run.H) / run.N);
  run.Cx = run.W / 2;
  run.Cy = run.H / 2;
  run.H1 = Add(run.H, 1);
  run.Sy1 = Ceil(static_cast<long double>(run.H1) / run.N);

  TRegionReveal reveal(t, TRevealShapes::Growing);
  bool done = false;
  for (int64_t i = 0; !done && !t.ShouldStop();) {
    t.BeginStep();
    const std::optional<TRegion> region = StepRegion(run, i);
    // Taken from the same i as the region, before it is incremented, so the last step is still
    // revealed, shown and waited for before the loop ends.
    done = IsLastStep(run, i);
    // Step 0 has no region except for Ellipse In, yet it is still shown and takes its full time.
    if (region) reveal.Reveal(*region);
    ++i;
    reveal.Show();
    t.WaitNextStep();
  }
}

}  // namespace saver
