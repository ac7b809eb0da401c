// Effects 1-22: the new picture (or, in "Door Open", the old one) slides into place in pieces.
#include <array>
#include <cstdint>
#include <vector>

#include "transitions/families.h"
#include "transitions/strips.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

struct TSlideSetup {
  TTransThread& T;
  int32_t W, H, N, W2, H2;

  const TBitmap32& New() const { return T.FNewPicture; }
  const TBitmap32& Old() const { return T.FOldPicture; }
  // Column and row boundaries of ten equal bands.
  int32_t Cx(int32_t k) const { return Narrow(int64_t(k) * W / 10); }
  int32_t Ry(int32_t k) const { return Narrow(int64_t(k) * H / 10); }
  // The step count of the j-th staggered strip: later strips travel farther at the same speed.
  int32_t Stagger(int32_t j) const { return Narrow(int64_t(N) + int64_t(j - 1) * (N / 4)); }
};

// The start offset of the j-th staggered strip, (j - 1) quarter sizes beyond the plain start.
int32_t StaggerStart(int32_t size, int32_t j) {
  return Round(0.75L * size * (j - 1) - static_cast<long double>(j) * size);
}

void SetUpSlides(const TSlideSetup& s, int32_t kind, std::vector<TSlide>& slides,
                 std::vector<TFold>& folds) {
  const int32_t W = s.W, H = s.H, N = s.N, W2 = s.W2, H2 = s.H2;
  const double vx = Quot(W, N), vy = Quot(H, N);
  const double hx = Quot(vx, 2), hy = Quot(vy, 2);  // half speeds: W / N / 2, H / N / 2
  auto add = [&](int32_t x0, int32_t y0, int32_t steps, double dx, double dy, int32_t l, int32_t t,
                 int32_t r, int32_t b, const TBitmap32& picture) {
    slides.emplace_back().Init(x0, y0, steps, dx, dy, l, t, r, b, picture);
  };
  auto whole = [&](int32_t x0, int32_t y0, double dx, double dy) {
    add(x0, y0, N, dx, dy, 0, 0, W, H, s.New());
  };
  switch (kind) {
    case 1: whole(-W, -H, vx, vy); break;
    case 2: whole(W, -H, -vx, vy); break;
    case 3: whole(W, H, -vx, -vy); break;
    case 4: whole(-W, H, vx, -vy); break;
    case 5: whole(-W, 0, vx, 0); break;
    case 6: whole(W, 0, -vx, 0); break;
    case 7: whole(0, H, 0, -vy); break;
    case 8: whole(0, -H, 0, vy); break;
    case 9:
      add(-W2, 0, N, hx, 0, 0, 0, W2, H, s.New());
      add(W2, 0, N, -hx, 0, W2, 0, W, H, s.New());
      break;
    case 10: {
      // The old halves start half a step out so that their first drawn offset is about zero.
      add(Round(hx), 0, N, -hx, 0, 0, 0, W2, H, s.Old());
      add(Round(-hx), 0, N, hx, 0, W2, 0, W, H, s.Old());
      const int32_t band = Ceil(hx);
      folds.emplace_back().Init(W2 - 1, 0, band, H, N, hx, 0, s.New());
      folds.emplace_back().Init(W2 + 1, 0, -band, H, Narrow(int64_t(N) + 1), -hx, 0, s.New());
      break;
    }
    case 11:
      add(-W2, -H2, N, hx, hy, 0, 0, W2, H2, s.New());
      add(W2, -H2, N, -hx, hy, W2, 0, W, H2, s.New());
      add(-W2, H2, N, hx, -hy, 0, H2, W2, H, s.New());
      add(W2, H2, N, -hx, -hy, W2, H2, W, H, s.New());
      break;
    case 12:
      add(-W2, 0, N, hx, 0, 0, 0, W2, H2, s.New());
      add(0, -H2, N, 0, hy, W2, 0, W, H2, s.New());
      add(0, H2, N, 0, -hy, 0, H2, W2, H, s.New());
      add(W2, 0, N, -hx, 0, W2, H2, W, H, s.New());
      break;
    case 13:
      for (int32_t j = 1; j <= 9; j += 2) add(0, -H, N, 0, vy, s.Cx(j - 1), 0, s.Cx(j), H, s.New());
      for (int32_t j = 2; j <= 10; j += 2) add(0, H, N, 0, -vy, s.Cx(j - 1), 0, s.Cx(j), H, s.New());
      break;
    case 14:
      for (int32_t j = 1; j <= 10; ++j)
        add(0, StaggerStart(H, j), s.Stagger(j), 0, vy, s.Cx(j - 1), 0, s.Cx(j), H, s.New());
      break;
    case 15:
      for (int32_t j = 1; j <= 9; j += 2) add(-W, 0, N, vx, 0, 0, s.Ry(j - 1), W, s.Ry(j), s.New());
      for (int32_t j = 2; j <= 10; j += 2) add(W, 0, N, -vx, 0, 0, s.Ry(j - 1), W, s.Ry(j), s.New());
      break;
    case 16:
      for (int32_t j = 1; j <= 10; ++j)
        add(StaggerStart(W, j), 0, s.Stagger(j), vx, 0, 0, s.Ry(j - 1), W, s.Ry(j), s.New());
      break;
    case 17:
      add(0, -H, N, 0, vy, 0, 0, W2, H, s.New());
      add(0, H, N, 0, -vy, W2, 0, W, H, s.New());
      break;
    case 18:
      add(-W, 0, N, vx, 0, 0, 0, W, H2, s.New());
      add(W, 0, N, -vx, 0, 0, H2, W, H, s.New());
      break;
    case 19:
      // The tenths are taken in extended precision: at odd sizes they decide halfway roundings.
      for (int32_t k = 1; k <= 10; ++k)
        add(StaggerStart(W, k), 0, s.Stagger(k), vx, 0, 0, s.Ry(k - 1),
            Round(static_cast<long double>(W) - ((k - 1) * 0.1L) * W), s.Ry(k), s.New());
      for (int32_t m = 1; m <= 10; ++m)
        add(-StaggerStart(W, m), 0, s.Stagger(m), -vx, 0, Round((m * 0.1L) * W), s.Ry(10 - m), W,
            s.Ry(11 - m), s.New());
      break;
    case 20:
      for (int32_t k = 1; k <= 10; ++k)
        add(0, StaggerStart(H, k), s.Stagger(k), 0, vy, s.Cx(k - 1), 0, s.Cx(k),
            Round(static_cast<long double>(H) - ((k - 1) * 0.1L) * H), s.New());
      // The lower parts reach one row into the upper parts, which they cover.
      for (int32_t m = 1; m <= 10; ++m)
        add(0, -StaggerStart(H, m), s.Stagger(m), 0, -vy, s.Cx(10 - m),
            Narrow(int64_t(Round((m * 0.1L) * H)) - 1), s.Cx(11 - m), H, s.New());
      break;
    case 21:
    case 22: {
      const int32_t start = Ceil(Quot(W, 10));
      const double speed = Quot(Quot(W, 10), N);
      for (int32_t j = 1; j <= 10; ++j) {
        if (kind == 21) add(-start, 0, N, speed, 0, s.Cx(j - 1), 0, s.Cx(j), H, s.New());
        else add(start, 0, N, -speed, 0, s.Cx(j - 1), 0, s.Cx(j), H, s.New());
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void PlaySlide(TTransThread& t, int32_t kind) {
  const int32_t n = t.FStepCount;
  // No step count (a window narrower than the speed allows): the final copy alone shows the
  // picture.
  if (n < 1) return;
  const TSlideSetup s{t, t.FWidth, t.FHeight, n, t.FWidth / 2, t.FHeight / 2};
  std::vector<TSlide> slides;
  std::vector<TFold> folds;
  slides.reserve(20);
  folds.reserve(kMaxSlideFolds);
  SetUpSlides(s, kind, slides, folds);
  if (slides.empty() && folds.empty()) return;
  RunStepLoop(t, [&] { return StepSlides(t, slides, folds); });
}

}  // namespace saver
