// Effects 96-100: the new picture appears band by band, cell by cell or ellipse by ellipse, in a
// random order.
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "runtime/random.h"
#include "transitions/families.h"
#include "transitions/region_reveal.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

enum : int32_t {
  kRandomHorizontalLines = 1,
  kRandomVerticalLines,
  kRandomRectangles,
  kRandomEllipses,
  kRandomLargeEllipses
};

constexpr int32_t kLargeEllipseGrid = 10;

// For each position in turn, swap with a uniformly drawn one.
template <class T>
void Shuffle(std::vector<T>& list, TRandom& random) {
  const int32_t length = Narrow(int64_t(list.size()));
  for (int32_t j = 0; j < length; ++j) std::swap(list[size_t(j)], list[size_t(random.Next(length))]);
}

// a * b div d, the product in 64 bits so that large pictures do not overflow.
int32_t Scaled(int64_t a, int64_t b, int32_t d) {
  if (d == 0) throw ETransMath("division by zero");
  return Narrow(a * b / d);
}

// i < n * n * n without overflow: n * n * n needs 64 bits from n = 1291 and more from 2097152.
bool BelowStepLimit(int64_t i, int32_t n) {
  constexpr int32_t kCubeFits = 2097151;  // the largest n whose cube fits in 63 bits
  if (n > kCubeFits) return true;
  const int64_t wide = n;
  return i < wide * wide * wide;
}

struct TPoint32 {
  int32_t X;
  int32_t Y;
};

}  // namespace

void PlayRandomShapes(TTransThread& t, int32_t kind) {
  if (kind < kRandomHorizontalLines || kind > kRandomLargeEllipses)
    throw std::invalid_argument("PlayRandomShapes: unknown kind");
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  const int32_t w = t.FWidth, h = t.FHeight;

  const bool lines = kind <= kRandomVerticalLines;
  int32_t d = 0;  // bands, or grid cells per side
  int32_t perStep = 1;
  switch (kind) {
    case kRandomHorizontalLines: d = std::min(n, h); break;
    case kRandomVerticalLines: d = std::min(n, w); break;
    case kRandomRectangles: d = std::min(n, Div(h, 4)); break;
    case kRandomEllipses: d = std::min(n, Div(h, 8)); break;
    default: d = kLargeEllipseGrid; break;
  }
  // Every shape divides by d; a picture too small for one band or cell cannot be cut.
  if (d == 0) throw ETransMath("division by zero");
  if (kind == kRandomRectangles || kind == kRandomEllipses)
    perStep = std::max(1, Div(d, 4) * 4);

  std::vector<int32_t> bands;
  std::vector<TPoint32> points;
  TRegionReveal reveal(t, TRevealShapes::Scattered);
  TSpanUnion shapes;
  bool done = false;
  for (int64_t i = 0; !done && BelowStepLimit(i, n) && !t.ShouldStop(); ++i) {
    t.BeginStep();
    if (i == 0) {
      if (lines) {
        bands.resize(size_t(d));
        for (int32_t e = 0; e < d; ++e) bands[size_t(e)] = e;
        Shuffle(bands, t.FRandom);
      } else {
        const int64_t side = int64_t(d) + 1;
        points.reserve(size_t(side * side));
        for (int32_t y = 0; y <= d; ++y)
          for (int32_t x = 0; x <= d; ++x) points.push_back(TPoint32{x, y});
        Shuffle(points, t.FRandom);
      }
    }

    if (lines) {
      if (!bands.empty()) {
        const int32_t e = bands.back();
        bands.pop_back();
        done = bands.empty();
        if (kind == kRandomHorizontalLines)
          reveal.Reveal(TRegion::Rectangle(0, Scaled(h, e, d), w, Scaled(h, int64_t(e) + 1, d)));
        else
          reveal.Reveal(TRegion::Rectangle(Scaled(w, e, d), 0, Scaled(w, int64_t(e) + 1, d), h));
      }
    } else {
      shapes.Reset(TRect{0, 0, w, h});
      for (int32_t taken = 0; taken < perStep && !points.empty(); ++taken) {
        const TPoint32 p = points.back();
        points.pop_back();
        if (kind == kRandomRectangles)
          shapes.Add(TRegion::Rectangle(Scaled(w, p.X, d), Scaled(h, p.Y, d),
                                        Scaled(w, int64_t(p.X) + 1, d),
                                        Scaled(h, int64_t(p.Y) + 1, d)));
        else
          shapes.Add(TRegion::Ellipse(Scaled(w, int64_t(p.X) - 1, d),
                                      Scaled(h, int64_t(p.Y) - 1, d),
                                      Scaled(w, int64_t(p.X) + 1, d),
                                      Scaled(h, int64_t(p.Y) + 1, d)));
      }
      done = points.empty();
      reveal.Reveal(shapes.Finish());
    }

    reveal.Show();
    t.WaitNextStep();
  }
}

}  // namespace saver
