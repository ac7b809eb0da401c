// Effects 77-95: the new picture appears through triangles that grow, sweep or turn.
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "transitions/families.h"
#include "transitions/region_reveal.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

enum : int32_t {
  kDiagonalUpLeft = 1,
  kDiagonalUpRight,
  kDiagonalBottomRight,
  kDiagonalBottomLeft,
  kPropellerClockwise,
  kPropellerCounterClockwise,
  kClock,
  kClockCounterClockwise,
  kChaosStar,
  kWindowWasher,
  kTriangles,
  kQuarterClockToBottomRight,
  kQuarterClockToUpLeft,
  kQuarterClockToUpLeft2,
  kQuarterClockToBottomLeft,
  kDiamondIn,
  kDiamondOut,
  kDiagonalCorners1,
  kDiagonalCorners2
};

// The Triangles grid: 7 x 7 points at sixths of the picture.
constexpr int32_t kGridPoints = 7;
constexpr int32_t kGridDivisions = 6;

struct TPolygonRun {
  int32_t Kind = 0;
  int32_t N = 0;
  int32_t W = 0;
  int32_t H = 0;
  int32_t R = 0;  // centre
  int32_t S = 0;
  int32_t C = 0;  // Triangles: the step at which the grid cells are covered
};

using TLong = long double;

// ceil(i * size / n), the product taken first so that exact quotients stay exact.
int32_t Advance(int64_t i, int64_t size, int32_t n) {
  return Ceil(static_cast<TLong>(i) * static_cast<TLong>(size) / n);
}

int32_t Sub(int64_t a, int64_t b) { return Narrow(a - b); }
int32_t Add(int64_t a, int64_t b) { return Narrow(a + b); }

TRegion Unite(const TRegion& a, const TRegion& b) {
  return TRegion::Combine(a, b, TCombineMode::Or);
}

TRegion FourTriangles(const TRegion& a, const TRegion& b, const TRegion& c, const TRegion& d) {
  return Unite(Unite(a, b), Unite(c, d));
}

// Kinds 7 and 8: which quarter the hand is in, the quarter bounds compared as real numbers, and
// how far it has come in it.
struct TQuarter {
  int32_t Index;
  TLong Progress;  // 4 (i - start of the quarter) / n, a fraction of the quarter's edge
};

TQuarter ClockQuarter(int64_t i, int32_t n) {
  const TLong step = static_cast<TLong>(i);
  int32_t q = 3;
  if (step <= n / 4.0L)
    q = 0;
  else if (step <= n / 2.0L)
    q = 1;
  else if (step <= 3.0L * n / 4.0L)
    q = 2;
  return TQuarter{q, 4.0L * (step - q * (n / 4.0L))};
}

int32_t QuarterAdvance(const TQuarter& q, int32_t size, int32_t n) {
  return Ceil(q.Progress * size / n);
}

// The grid triangles all have their legs along the axes, so their rows are computed directly
// and united in one pass; 50 polygon regions merged one by one cost several frame copies.
TRegion Triangles(const TPolygonRun& r, int64_t i, TSpanUnion& grid) {
  const int32_t sW = Ceil(static_cast<TLong>(i) * r.W / r.C / 3);
  const int32_t sH = Ceil(static_cast<TLong>(i) * r.H / r.C / 3);
  grid.Reset(TRect{0, 0, r.W, r.H});
  const auto add = [&grid](int64_t y, int64_t x0, int64_t x1) {
    grid.Add(Narrow(y), Narrow(x0), Narrow(x1));
  };
  // The corner triangle at (0, 0) is the grid triangle of k = j = 0.
  for (int32_t j = 0; j < kGridPoints; ++j) {
    const int32_t y = Narrow(int64_t(j) * r.H / kGridDivisions);
    for (int32_t k = 0; k < kGridPoints; ++k) {
      const int32_t x = Narrow(int64_t(k) * r.W / kGridDivisions);
      RightTriangleSpans(x, y, sW, sH, add);
    }
  }
  return grid.Finish();
}

TRegion StepRegion(const TPolygonRun& r, int64_t i, TSpanUnion& grid) {
  const int32_t w = r.W, h = r.H, n = r.N;
  const TPoint centre{r.R, r.S};
  switch (r.Kind) {
    case kDiagonalUpLeft:
    case kDiagonalUpRight:
    case kDiagonalBottomRight:
    case kDiagonalBottomLeft: {
      const int32_t dX = Advance(2 * i, w, n), dY = Advance(2 * i, h, n);
      if (r.Kind == kDiagonalUpLeft) return Triangle({0, 0}, {0, dY}, {dX, 0});
      if (r.Kind == kDiagonalUpRight) return Triangle({w, 0}, {w, dY}, {Sub(w, dX), 0});
      if (r.Kind == kDiagonalBottomRight)
        return Triangle({w, h}, {w, Sub(h, dY)}, {Sub(w, dX), h});
      return Triangle({0, h}, {0, Sub(h, dY)}, {dX, h});
    }
    case kPropellerClockwise: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      return FourTriangles(Triangle({0, 0}, centre, {aX, 0}),
                           Triangle({0, h}, centre, {0, Sub(h, aY)}),
                           Triangle({w, h}, centre, {Sub(w, aX), h}),
                           Triangle({w, 0}, centre, {w, aY}));
    }
    case kPropellerCounterClockwise: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      return FourTriangles(Triangle({w, 0}, centre, {Sub(w, aX), 0}),
                           Triangle({0, 0}, centre, {0, aY}),
                           Triangle({0, h}, centre, {aX, h}),
                           Triangle({w, h}, centre, {w, Sub(h, aY)}));
    }
    case kClock: {
      const TQuarter q = ClockQuarter(i, n);
      switch (q.Index) {
        case 0: return Triangle({0, 0}, centre, {QuarterAdvance(q, w, n), 0});
        case 1: return Triangle({w, 0}, centre, {w, QuarterAdvance(q, h, n)});
        case 2: return Triangle({w, h}, centre, {Sub(w, QuarterAdvance(q, w, n)), h});
        default: return Triangle({0, h}, centre, {0, Sub(h, QuarterAdvance(q, h, n))});
      }
    }
    case kClockCounterClockwise: {
      const TQuarter q = ClockQuarter(i, n);
      switch (q.Index) {
        case 0: return Triangle({0, 0}, centre, {0, QuarterAdvance(q, h, n)});
        case 1: return Triangle({0, h}, centre, {QuarterAdvance(q, w, n), h});
        case 2: return Triangle({w, h}, centre, {w, Sub(h, QuarterAdvance(q, h, n))});
        default: return Triangle({w, 0}, centre, {Sub(w, QuarterAdvance(q, w, n)), 0});
      }
    }
    case kChaosStar: {
      // The angle is the step number in radians; the far corners are measured from (R, R) with
      // the picture's height scaling x and its width scaling y. That is the effect's look.
      const TLong angle = static_cast<TLong>(i);
      const TLong turned = angle + std::numbers::pi_v<TLong> / 2;
      const TPoint p2{Add(r.R, Round(std::cos(angle) * angle * h / n)),
                      Add(r.R, Round(std::sin(angle) * angle * w / n))};
      const TPoint p3{Add(r.R, Round(std::cos(turned) * angle * h / n)),
                      Add(r.R, Round(std::sin(turned) * angle * w / n))};
      return Triangle(centre, p2, p3);
    }
    case kWindowWasher: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      return Unite(Triangle({0, 0}, {0, h}, {aX, Sub(h, aY)}),
                   Triangle({w, h}, {w, 0}, {Sub(w, aX), aY}));
    }
    case kTriangles:
      return Triangles(r, i, grid);
    case kQuarterClockToBottomRight:
    case kQuarterClockToUpLeft:
    case kQuarterClockToUpLeft2:
    case kQuarterClockToBottomLeft: {
      const int64_t path = int64_t(w) + h;
      const int32_t pX = Advance(i, path, n), pX1 = Advance(i - 1, path, n);
      // Past the corner: how far the tip has gone along the second edge.
      const auto beyond = [&](int32_t firstEdge) {
        return Ceil(static_cast<TLong>(i) * path / n - firstEdge);
      };
      switch (r.Kind) {
        case kQuarterClockToBottomRight:
          if (pX <= w) return Triangle({0, 0}, {0, h}, {pX, 0});
          if (pX1 <= w) return Triangle({0, 0}, {0, h}, {w, 0});
          return Triangle({w, 0}, {0, h}, {w, beyond(w)});
        case kQuarterClockToUpLeft:
          if (pX <= h) return Triangle({w, h}, {0, h}, {w, Sub(h, pX)});
          if (pX1 <= h) return Triangle({0, h}, {w, h}, {w, 0});
          return Triangle({w, 0}, {0, h}, {Sub(w, beyond(h)), 0});
        case kQuarterClockToUpLeft2:
          if (pX <= w) return Triangle({w, h}, {w, 0}, {Sub(w, pX), h});
          if (pX1 <= w) return Triangle({w, h}, {w, 0}, {0, h});
          return Triangle({0, h}, {w, 0}, {0, Sub(h, beyond(w))});
        default:
          if (pX <= h) return Triangle({0, 0}, {w, 0}, {0, pX});
          if (pX1 <= h) return Triangle({w, 0}, {0, 0}, {0, h});
          return Triangle({0, h}, {w, 0}, {beyond(h), h});
      }
    }
    case kDiamondIn: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      return FourTriangles(Triangle({0, 0}, {0, aY}, {aX, 0}),
                           Triangle({w, 0}, {w, aY}, {Sub(w, aX), 0}),
                           Triangle({w, h}, {w, Sub(h, aY)}, {Sub(w, aX), h}),
                           Triangle({0, h}, {0, Sub(h, aY)}, {aX, h}));
    }
    case kDiamondOut: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      const TPoint up{r.R, Sub(r.S, aY)}, down{r.R, Add(r.S, aY)};
      const TPoint left{Sub(r.R, aX), r.S}, right{Add(r.R, aX), r.S};
      return FourTriangles(Triangle(centre, up, left), Triangle(centre, up, right),
                           Triangle(centre, down, right), Triangle(centre, down, left));
    }
    case kDiagonalCorners1: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      return Unite(Triangle({0, 0}, {0, aY}, {aX, 0}),
                   Triangle({w, h}, {w, Sub(h, aY)}, {Sub(w, aX), h}));
    }
    case kDiagonalCorners2: {
      const int32_t aX = Advance(i, w, n), aY = Advance(i, h, n);
      return Unite(Triangle({w, 0}, {w, aY}, {Sub(w, aX), 0}),
                   Triangle({0, h}, {0, Sub(h, aY)}, {aX, h}));
    }
  }
  return TRegion();
}

}  // namespace

void PlayPolygon(TTransThread& t, int32_t kind) {
  if (kind < kDiagonalUpLeft || kind > kDiagonalCorners2)
    throw std::invalid_argument("PlayPolygon: unknown kind");
  TPolygonRun run;
  run.Kind = kind;
  run.N = t.FStepCount;
  if (run.N < 1) return;
  run.W = t.FWidth;
  run.H = t.FHeight;
  run.R = run.W / 2;
  run.S = run.H / 2;
  run.C = Ceil(static_cast<TLong>(run.N) / 2);

  TRegionReveal reveal(t, TRevealShapes::Growing);
  TSpanUnion grid;
  for (int64_t i = 0; i <= run.N && !t.ShouldStop();) {
    t.BeginStep();
    // Past the grid's last growing step Triangles draws once more as at step N + 1, whose
    // triangles cover everything, and that step ends the loop.
    if (kind == kTriangles && i > run.C) i = int64_t(run.N) + 1;
    reveal.Reveal(StepRegion(run, i, grid));
    ++i;
    reveal.Show();
    t.WaitNextStep();
  }
}

}  // namespace saver
