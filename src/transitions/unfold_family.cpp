// Effects 23-64: bands of the new picture revealed in place, as solid sweeps (23-42) or as lines
// whose gaps a later pass fills (43-64).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "transitions/families.h"
#include "transitions/strips.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

// The start, band length, speed and step count of a sweep along one axis; the band of a sweep
// that travels backwards extends back from its anchor.
struct TSweep {
  // The anchor before the first move. It may lie outside the picture, which delays the band's
  // entry: from -640 at 6.4 pixels a step it reaches 0 after 100 moves.
  int32_t Start;
  int32_t Length;
  double Speed;
  // Includes the moves made outside the picture, so a band that enters late needs more steps than
  // one starting at the edge.
  int32_t Steps;
};

// Translates a kind from 1 to 42 into the folds that the step loop plays. It is needed only while
// the list is built; the folds go into the caller's vector in the order of the Add calls.
class TUnfoldSetup {
 public:
  TUnfoldSetup(TTransThread& t, int32_t n, std::vector<TFold>& folds)
      : FPicture(t.FNewPicture), W(t.FWidth), H(t.FHeight), N(n), W2(W / 2), H2(H / 2),
        FFolds(folds) {}

  void Build(int32_t kind);

 private:
  const TBitmap32& FPicture;
  // W2 and H2 are computed from W and H in the initialiser list, so they must stay declared after
  // them. Both are rounded down for odd sizes.
  const int32_t W, H, N, W2, H2;
  std::vector<TFold>& FFolds;

  // Takes 64-bit positions and sizes because callers pass multiples of the picture size; they are
  // narrowed only here.
  void Add(int64_t x0, int64_t y0, int64_t sizeX, int64_t sizeY, double dx, double dy,
           int64_t steps) {
    FFolds.emplace_back().Init(Narrow(x0), Narrow(y0), Narrow(sizeX), Narrow(sizeY), Narrow(steps),
                               dx, dy, FPicture);
  }
  // A band along x (a column sweeping horizontally) over the rows [y, y + h).
  void AddAlongX(const TSweep& s, int64_t y, int64_t h) {
    Add(s.Start, y, s.Length, h, s.Speed, 0, s.Steps);
  }
  void AddAlongY(const TSweep& s, int64_t x, int64_t w) {
    Add(x, s.Start, w, s.Length, 0, s.Speed, s.Steps);
  }
  // The Round(size × (j - 1) / 10) edge of the j-th of ten bands.
  static int32_t Tenth(int32_t size, int32_t j) {
    return Round(static_cast<long double>(int64_t(size) * (j - 1)) / 10);
  }
  // The steps of the j-th band of a staircase: Round((j - 1) × (N × 0.15) + N), in extended
  // precision as the factor 0.15 demands.
  int32_t StairSteps(int32_t j) const { return Round((j - 1) * (N * 0.15L) + N); }

  void BuildInterleaved(int32_t kind);
  void BuildCrossLines(int32_t kind);
};

// Kind k is effect k + 22. N must be at least 1, since the speeds are quotients by it; PlayUnfold
// sees to that.
void TUnfoldSetup::Build(int32_t kind) {
  const double vx = Quot(W, N), vy = Quot(H, N);
  // Rounded up so that successive positions of a band overlap rather than leave gaps: W = 640 and
  // N = 100 give a speed of 6.4 and a band of 7 pixels.
  const int32_t bx = Ceil(vx), by = Ceil(vy);
  const int64_t n1 = int64_t(N) + 1;
  switch (kind) {
    case 1: Add(0, 0, bx, H, vx, 0, N); break;
    case 2: Add(W, 0, -bx, H, -vx, 0, n1); break;
    case 3: Add(0, 0, W, by, 0, vy, N); break;
    case 4: Add(0, H, W, -by, 0, -vy, n1); break;
    // Kinds 5 to 8 grow a rectangle out of one corner by drawing its two moving edges. With W =
    // 100, H = 50 and N = 10, after 3 moves the column covers x 30 to 40 down to y = 15, and the
    // row covers y 15 to 20 up to x = 40. The row is longer by bx so that it also fills the corner
    // below the column.
    case 5:
      Add(0, -H, bx, H, vx, vy, N);
      Add(-W, 0, int64_t(W) + bx, by, vx, vy, N);
      break;
    case 6:
      Add(W, -H, -bx, H, -vx, vy, n1);
      Add(2 * int64_t(W), 0, -int64_t(W) - bx, by, -vx, vy, n1);
      break;
    case 7:
      Add(W, 2 * int64_t(H), -bx, -H, -vx, -vy, n1);
      Add(2 * int64_t(W), H, -int64_t(W) - bx, -by, -vx, -vy, n1);
      break;
    case 8:
      Add(0, 2 * int64_t(H), bx, -H, vx, -vy, n1);
      Add(-W, H, int64_t(W) + bx, -by, vx, -vy, n1);
      break;
    // Two sweeps from the sides towards the middle, each covering half the width, hence half the
    // speed and half the band.
    case 9: {
      const int32_t band = Ceil(Quot(W, 2.0 * N));
      const double speed = Quot(vx, 2);
      Add(0, 0, band, H, speed, 0, N);
      Add(W, 0, -band, H, -speed, 0, n1);
      break;
    }
    case 10: {
      const double speed = Quot(vx, 2);
      const int32_t band = Ceil(speed);
      Add(W2, 0, band, H, speed, 0, N);
      Add(W2, 0, -band, H, -speed, 0, n1);
      break;
    }
    // Four quarter-size blocks start diagonally outside the corners and move inwards: the first
    // travels W / 2 and H / 2 from (-W2, -H2) in N moves and ends over the upper left quarter.
    case 11: {
      const double sx = Quot(Quot(W, 2), N), sy = Quot(Quot(H, 2), N);
      const int64_t farX = int64_t(W) + W2, farY = int64_t(H) + H2;
      Add(-W2, -H2, W2, H2, sx, sy, n1);
      Add(farX, farY, -W2, -H2, -sx, -sy, n1);
      Add(farX, -H2, -W2, H2, -sx, sy, n1 + 1);
      Add(-W2, farY, W2, -H2, sx, -sy, n1 + 1);
      break;
    }
    // Each quarter is swept in its own direction, clockwise: right, down, left, up. The backward
    // bands keep a positive length here, so they start just outside the picture; with W = 640 and
    // N = 100 the third goes from x = 640 to 320 in 100 moves.
    case 12: {
      const double sx = Quot(Quot(W, 2), N), sy = Quot(Quot(H, 2), N);
      const int32_t bandX = Ceil(Quot(vx, 2)), bandY = Ceil(Quot(vy, 2));
      const int32_t halfW = Ceil(Quot(W, 2)), halfH = Ceil(Quot(H, 2));
      Add(0, 0, bandX, halfH, sx, 0, n1);
      Add(W2, 0, halfW, bandY, 0, sy, n1);
      Add(W, H2, bandX, halfH, -sx, 0, n1);
      Add(0, H, halfW, bandY, 0, -sy, n1);
      break;
    }
    case 13:
    case 15: {
      const bool columns = kind == 13;
      const int32_t size = columns ? H : W;
      const int32_t thick = Ceil(Quot(columns ? W : H, 10));
      const int32_t band = columns ? by : bx;
      const double speed = columns ? vy : vx;
      for (int32_t j = 1; j <= 10; ++j) {
        const int32_t edge = Tenth(columns ? W : H, j);
        const TSweep s = j % 2 == 1 ? TSweep{0, band, speed, N}
                                    : TSweep{size, -band, -speed, Narrow(n1)};
        if (columns) AddAlongY(s, edge, thick);
        else AddAlongX(s, edge, thick);
      }
      break;
    }
    case 14:
    case 16: {
      const bool columns = kind == 14;
      const int32_t size = columns ? H : W;
      const int32_t thick = Ceil(Quot(columns ? W : H, 10));
      for (int32_t j = 1; j <= 10; ++j) {
        const int32_t edge = Tenth(columns ? W : H, j);
        // This comes to -size * (j - 1) / 2, so each band trails the previous one by half a
        // picture and gets N / 2 more steps. With size 640 and N = 20, band 3 starts at -640 and
        // its 40 steps of 32 pixels bring it to 640.
        const int32_t start = Round(0.5L * size * (j - 1) - static_cast<long double>(size) * (j - 1));
        const TSweep s{start, columns ? by : bx, columns ? vy : vx,
                       Narrow(int64_t(N) + int64_t(j - 1) * (N / 2))};
        if (columns) AddAlongY(s, edge, thick);
        else AddAlongX(s, edge, thick);
      }
      break;
    }
    case 17:
      Add(0, 0, W2, by, 0, vy, N);
      // W wide although it starts at the middle, so it reaches past the right edge and the extra
      // column of an odd width is covered too.
      Add(W2, H, W, -by, 0, -vy, n1);
      break;
    case 18:
      Add(0, 0, bx, H2, vx, 0, N);
      Add(W, H2, -bx, H, -vx, 0, n1);
      break;
    // Two opposed staircases that meet in every row. Each band starts a quarter width farther out
    // than the one before but gets only 0.15 * N more steps, so it covers a tenth less of the
    // width. In the row at 4/10 of the height, k = 5 covers 1.6 - 1.0 = 0.6 of the width from the
    // left and m = 7 covers 1.9 - 1.5 = 0.4 from the right.
    case 19: {
      const int32_t band = Ceil(vx + 1), thick = Ceil(Quot(H, 10));
      for (int32_t k = 1; k <= 10; ++k)
        Add(Round(0.75L * W * (k - 1) - static_cast<long double>(W) * (k - 1)),
            int64_t(H) * (k - 1) / 10, band, thick, vx, 0, StairSteps(k));
      for (int32_t m = 1; m <= 10; ++m)
        Add(Round(static_cast<long double>(W) * m - 0.75L * W * (m - 1)),
            int64_t(H) * (11 - m) / 10, -band, thick, -vx, 0, StairSteps(m));
      break;
    }
    // The same pair of staircases turned by a quarter: columns, entering from the top and from the
    // bottom.
    case 20: {
      const int32_t thick = Ceil(Quot(W, 10));
      for (int32_t k = 1; k <= 10; ++k)
        Add(int64_t(W) * (k - 1) / 10,
            Round(0.75L * H * (k - 1) - static_cast<long double>(H) * (k - 1)), thick,
            Ceil(vy + 1), 0, vy, StairSteps(k));
      for (int32_t m = 1; m <= 10; ++m)
        Add(int64_t(W) * (11 - m) / 10,
            Round(static_cast<long double>(H) * m - 0.75L * H * (m - 1)), thick, -by, 0, -vy,
            StairSteps(m));
      break;
    }
    case 21:
    case 23: {
      // Capping the steps at W2 keeps the speed at 2 pixels or more, so a half-step band leaves a
      // real gap. With W = 640 and N = 80 the first band draws 0-4, 8-12 and so on, and the band
      // from the right draws 636-640, 628-632 and so on, which are the gaps. In kind 23 the second
      // band starts a picture width farther out and enters only after m moves.
      const int32_t m = std::min(N, W2);
      const double speed = Quot(W, m);
      Add(0, 0, Ceil(Quot(speed, 2)), H, speed, 0, m);
      if (kind == 21) Add(W, 0, -Ceil(Quot(speed, 2)), H, -speed, 0, m);
      else Add(2 * int64_t(W), 0, -Ceil(Quot(speed, 2) + 1), H, -speed, 0, 2 * int64_t(m));
      break;
    }
    case 22:
    case 24: {
      const int32_t m = std::min(N, H2);
      const double speed = Quot(H, m);
      Add(0, 0, W, Ceil(Quot(speed, 2)), 0, speed, m);
      if (kind == 22) Add(0, H, W, -Ceil(Quot(speed, 2)), 0, -speed, m);
      else Add(0, 2 * int64_t(H), W, -Ceil(Quot(speed, 2) + 1), 0, -speed, 2 * int64_t(m));
      break;
    }
    case 25: case 26: case 27: case 28: case 29:
    case 30: case 31: case 32: case 33: case 34:
      BuildInterleaved(kind);
      break;
    case 35: case 36: case 37: case 38:
      BuildCrossLines(kind);
      break;
    case 39:
    case 40: {
      const bool columns = kind == 39;
      // Steps per band. The bands run one after another, so the whole effect takes about 10 * s
      // steps: 200 for N = 60.
      const int32_t s = std::max(4, N / 3);
      const int32_t size = columns ? H : W;
      const double speed = Quot(size, s);
      const int32_t band = Ceil(speed);
      const int32_t thick = Ceil(Quot(columns ? W : H, 10));
      for (int32_t j = 1; j <= 10; ++j) {
        const int32_t edge = Tenth(columns ? W : H, j);
        // Each band starts j - 1 picture sizes out, so it arrives as the previous one finishes.
        const TSweep sweep =
            j % 2 == 1 ? TSweep{Narrow(-int64_t(j - 1) * size), band, speed, Narrow(int64_t(j) * s)}
                       : TSweep{Narrow(int64_t(j) * size), -band, -speed,
                                Narrow(int64_t(j) * s + 1)};
        if (columns) AddAlongY(sweep, edge, thick);
        else AddAlongX(sweep, edge, thick);
      }
      break;
    }
    case 41:
    case 42: {
      const bool alongX = kind == 41;
      // Both downloads take the pass count from the height.
      const int32_t d = std::min(N / 4, H / 4);
      const int32_t size = alongX ? W : H;
      const double cell = Quot(size, d);
      const int32_t band = Ceil(Quot(cell, 4));
      // Four passes, each drawing another quarter of every cell. With W = 640, H = 480 and N = 80,
      // d is 20, a cell 32 and a band 8 pixels: pass 1 starts at 8 - 640 = -632, stands at 8 after
      // 20 moves and then draws 8-16, 40-48 and so on.
      for (int32_t q = 0; q <= 3; ++q) {
        const TSweep s{Narrow(int64_t(q) * band - int64_t(q) * size), band, cell,
                       Narrow(int64_t(q + 1) * d)};
        if (alongX) AddAlongX(s, 0, H);
        else AddAlongY(s, 0, W);
      }
      break;
    }
    default:
      break;
  }
}

// Effects 47-56: 32 lines, the odd ones in the first pass, the even ones in the second or from the
// other side.
void TUnfoldSetup::BuildInterleaved(int32_t kind) {
  const bool rows = kind <= 29;  // row bands sweeping horizontally
  const int32_t size = rows ? W : H;
  const double speed = Quot(size, N);
  const int32_t band = Ceil(speed);
  const int64_t n = N;
  const TSweep fromNear{0, band, speed, N};
  const TSweep fromFar{size, -band, -speed, Narrow(n + 1)};
  // The second-pass sweeps start one picture size farther out, so they enter after N moves, when
  // the first pass has crossed.
  const TSweep secondFromNear{-size, band, speed, Narrow(2 * n)};
  const TSweep secondFromFar{Narrow(2 * int64_t(size)), -band, -speed, Narrow(2 * n + 1)};
  const TSweep* odd = nullptr;
  const TSweep* even = nullptr;
  switch (rows ? kind - 25 : kind - 30) {
    case 0: odd = &fromNear; even = &secondFromNear; break;
    case 1: odd = &fromFar; even = &secondFromFar; break;
    case 2: odd = &fromNear; even = &secondFromFar; break;
    case 3: odd = &fromFar; even = &secondFromNear; break;
    default: odd = &fromNear; even = &fromFar; break;
  }
  const int32_t thick = Ceil(Quot(rows ? H : W, 32));
  for (int32_t i = 1; i <= 32; ++i) {
    const TSweep& s = i % 2 == 1 ? *odd : *even;
    const int64_t across = int64_t(i - 1) * thick;
    if (rows) AddAlongX(s, across, thick);
    else AddAlongY(s, across, thick);
  }
}

// Effects 57-60: lines with gaps in both directions; the two return bands come from outside the
// edges opposite the first pass, one pixel farther out than in the two-fold line effects.
void TUnfoldSetup::BuildCrossLines(int32_t kind) {
  // Both axes share one step count, so the column and the row of the first pass finish together
  // and both return bands enter at the same time.
  const int32_t m = std::min(N, H2);
  const double sx = Quot(W, m), sy = Quot(H, m);
  const int32_t hx = Ceil(Quot(sx, 2)), hy = Ceil(Quot(sy, 2));
  const int32_t hx1 = Ceil(Quot(sx, 2) + 1), hy1 = Ceil(Quot(sy, 2) + 1);
  const int64_t m2 = 2 * int64_t(m);
  const bool fromLeft = kind == 35 || kind == 36;
  const bool fromBottom = kind == 35 || kind == 37;
  if (fromLeft) Add(0, 0, hx, H, sx, 0, m);
  else Add(int64_t(W) - 1, 0, -hx, H, -sx, 0, m);
  if (fromBottom) {
    Add(0, int64_t(H) - 1, W, -hy, 0, -sy, m);
    Add(0, -int64_t(H) - 1, W, hy1, 0, sy, m2);
  } else {
    Add(0, 0, W, hy, 0, sy, m);
    Add(0, 2 * int64_t(H), W, -hy1, 0, -sy, m2);
  }
  // A return must fall into the gaps of its own first pass, so the two anchors are shifted alike:
  // W - 1 and -W - 1. With W = 640 and m = 80 the first pass from the right draws 635-639 and
  // 627-631, and the return later draws 631-636 between them.
  if (fromLeft) Add(2 * int64_t(W), 0, -hx1, H, -sx, 0, m2);
  else Add(-int64_t(W) - 1, 0, hx1, H, sx, 0, m2);
}

}  // namespace

void PlayUnfold(TTransThread& t, int32_t kind) {
  const int32_t n = t.FStepCount;
  // No step count (a window narrower than the speed allows): the final copy alone shows the
  // picture.
  if (n < 1) return;
  std::vector<TFold> folds;
  // 32 is the largest number of folds a kind adds, the interleaved lines.
  folds.reserve(32);
  TUnfoldSetup(t, n, folds).Build(kind);
  // A kind that Build does not know adds no folds, and nothing is played.
  if (folds.empty()) return;
  RunStepLoop(t, [&] { return StepFolds(t, folds); });
}

}  // namespace saver
