#include "transitions/strips.h"

#include <algorithm>

#include "transitions/trans_math.h"

namespace saver {

namespace {

// One axis of a slide: the destination and source extents of an area [lo, hi) whose content is
// shifted by `offset`, and whether any of it is visible.
struct TSlideAxis {
  int64_t DstLo, DstHi, SrcLo, SrcHi;
  bool Visible;
};

TSlideAxis SlideAxis(int32_t lo, int32_t hi, double offset) {
  // The sums are rounded in extended precision, so a tie is judged on the exact sum.
  if (offset < 0) {
    const int64_t d2 = Round(static_cast<long double>(hi) + offset);
    return {lo, d2, int64_t(lo) + hi - d2, hi, d2 >= lo};
  }
  const int64_t d1 = Round(static_cast<long double>(lo) + offset);
  return {d1, hi, lo, int64_t(lo) + hi - d1, hi >= d1};
}

TRect NormalRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  return TRect{Narrow(std::min(x1, x2)), Narrow(std::min(y1, y2)), Narrow(std::max(x1, x2)),
               Narrow(std::max(y1, y2))};
}

bool IsZero(const TRect& r) { return r == TRect{}; }

bool Within(double v, int32_t limit) { return v >= 0 && v <= limit; }

}  // namespace

void TSlide::Init(int32_t x0, int32_t y0, int32_t steps, double dx, double dy, int32_t left,
                  int32_t top, int32_t right, int32_t bottom, const TBitmap32& bitmap) {
  FX = x0;
  FY = y0;
  FStepsLeft = steps;
  FDX = dx;
  FDY = dy;
  FLeft = left;
  FRight = right;
  FTop = top;
  FBottom = bottom;
  FBitmap = &bitmap;
  FWidth = bitmap.Width();
  FHeight = bitmap.Height();
}

bool TSlide::Step() {
  if (FStepsLeft <= 0) return false;
  --FStepsLeft;
  FX += FDX;
  FY += FDY;
  const TSlideAxis h = SlideAxis(FLeft, FRight, FX);
  const TSlideAxis v = SlideAxis(FTop, FBottom, FY);
  if (h.Visible && v.Visible) {
    FDstRect = NormalRect(h.DstLo, v.DstLo, h.DstHi, v.DstHi);
    FSrcRect = NormalRect(h.SrcLo, v.SrcLo, h.SrcHi, v.SrcHi);
  } else {
    FDstRect = FSrcRect = TRect{};
  }
  return FStepsLeft > 0;
}

void TFold::Init(int32_t x0, int32_t y0, int32_t sizeX, int32_t sizeY, int32_t steps, double dx,
                 double dy, const TBitmap32& bitmap) {
  FX = x0;
  FY = y0;
  FSizeX = sizeX;
  FSizeY = sizeY;
  FStepsLeft = steps;
  FDX = dx;
  FDY = dy;
  FBitmap = &bitmap;
  FWidth = bitmap.Width();
  FHeight = bitmap.Height();
}

bool TFold::Step() {
  if (FStepsLeft <= 0) return false;
  --FStepsLeft;
  const double x2 = FX + FSizeX;
  const double y2 = FY + FSizeY;
  TRect r{Round(std::min(FX, x2)), Round(std::min(FY, y2)), Round(std::max(FX, x2)),
          Round(std::max(FY, y2))};
  // Clipped on one side per edge only: a band entirely off one side keeps an inverted or empty
  // rectangle, and the visibility rule below then hides it.
  r.Top = std::max(r.Top, 0);
  r.Left = std::max(r.Left, 0);
  r.Right = std::min(r.Right, FWidth);
  r.Bottom = std::min(r.Bottom, FHeight);
  const bool shown = (Within(FX, FWidth) || Within(x2, FWidth)) &&
                     (Within(FY, FHeight) || Within(y2, FHeight));
  FSrcRect = FDstRect = shown ? r : TRect{};
  FX += FDX;
  FY += FDY;
  return FStepsLeft > 0;
}

bool StepSlides(std::span<TSlide> slides, std::span<TFold> folds, const TStripCopy& copy) {
  bool more = false;
  for (TSlide& slide : slides.first(std::min(slides.size(), kMaxSlides))) {
    if (slide.Step()) more = true;
    if (!IsZero(slide.FSrcRect)) copy(*slide.FBitmap, slide.FSrcRect, slide.FDstRect);
  }
  for (TFold& fold : folds.first(std::min(folds.size(), kMaxSlideFolds))) {
    if (fold.Step()) more = true;
    if (!IsZero(fold.FSrcRect)) copy(*fold.FBitmap, fold.FSrcRect, fold.FDstRect);
  }
  return more;
}

bool StepFolds(std::span<TFold> folds, const TStripCopy& copy) {
  bool more = false;
  for (TFold& fold : folds.first(std::min(folds.size(), kMaxFolds))) {
    if (fold.Step()) more = true;
    copy(*fold.FBitmap, fold.FSrcRect, fold.FDstRect);
  }
  return more;
}

}  // namespace saver
