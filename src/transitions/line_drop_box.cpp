// Effects 65-70: a band revealing the new picture with its leading line streaked ahead of it
// ("Line Drop"), and a centred box of the picture's proportions growing ("Box Out") or shrinking
// ("Box In").
#include <algorithm>
#include <cstdint>

#include "transitions/families.h"
#include "transitions/strips.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

// The box effects' pixel step per side: W div N, at least 1.
int32_t BoxStep(int32_t width, int32_t n) { return std::max(Div(width, n), 1); }

TRect CenteredBox(int32_t w2, int32_t h2, int32_t f, double ratio) {
  const int32_t g = Round(static_cast<long double>(f) * ratio);
  return TRect{Narrow(int64_t(w2) - f), Narrow(int64_t(h2) - g), Narrow(int64_t(w2) + f),
               Narrow(int64_t(h2) + g)};
}

// Copies rectangle `r` of `src` onto the same place of `dst`, clipped to both.
void CopyInPlace(TBitmap32& dst, const TBitmap32& src, const TRect& r) {
  const TRect c = IntersectRect(IntersectRect(r, dst.BoundsRect()), src.BoundsRect());
  if (c.IsEmpty()) return;
  for (int32_t y = c.Top; y < c.Bottom; ++y)
    std::copy(src.ScanLine(y) + c.Left, src.ScanLine(y) + c.Right, dst.ScanLine(y) + c.Left);
}

// Copies the part of `outer` that lies outside `inner` (which lies inside it), as four bands.
void CopyRing(TBitmap32& dst, const TBitmap32& src, const TRect& outer, const TRect& inner) {
  CopyInPlace(dst, src, TRect{outer.Left, outer.Top, outer.Right, inner.Top});
  CopyInPlace(dst, src, TRect{outer.Left, inner.Bottom, outer.Right, outer.Bottom});
  CopyInPlace(dst, src, TRect{outer.Left, inner.Top, inner.Left, inner.Bottom});
  CopyInPlace(dst, src, TRect{inner.Right, inner.Top, outer.Right, inner.Bottom});
}

}  // namespace

void PlayLineDrop(TTransThread& t, int32_t kind) {
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  const int32_t W = t.FWidth, H = t.FHeight;
  const bool alongX = kind == 1 || kind == 2;
  const bool fromNear = kind == 1 || kind == 3;
  const double speed = Quot(alongX ? W : H, n);
  const int32_t band = Ceil(speed);
  TFold fold;
  switch (kind) {
    case 1: fold.Init(0, 0, band, H, n, speed, 0, t.FNewPicture); break;
    case 2: fold.Init(W, 0, -band, H, n, -speed, 0, t.FNewPicture); break;
    case 3: fold.Init(0, 0, W, band, n, 0, speed, t.FNewPicture); break;
    case 4: fold.Init(0, H, W, -band, n, 0, -speed, t.FNewPicture); break;
    default: return;
  }
  // The band of the fold's last step is never drawn: the final copy completes the picture.
  while (fold.Step() && !t.ShouldStop()) {
    t.BeginStep();
    CopyThroughThread(t, t.FNewPicture, fold.FSrcRect, fold.FDstRect);
    // The leading edge for the next step; its one-pixel line is stretched over the part of the
    // screen the band has not reached yet. When a step is below half a pixel the rounded edge
    // can reach the far side of the picture: the line read is then the last one inside it.
    const int32_t edge = Round(alongX ? fold.FX : fold.FY);
    const int32_t lineAt = std::clamp(edge, 0, std::max((alongX ? W : H) - 1, 0));
    TRect line, ahead;
    if (alongX) {
      line = TRect{lineAt, 0, lineAt + 1, H};
      ahead = fromNear ? TRect{edge, 0, W, H} : TRect{0, 0, edge, H};
    } else {
      line = TRect{0, lineAt, W, lineAt + 1};
      ahead = fromNear ? TRect{0, edge, W, H} : TRect{0, 0, W, edge};
    }
    CopyThroughThread(t, t.FNewPicture, line, ahead);
    t.WaitNextStep();
  }
}

void PlayBoxOut(TTransThread& t, int32_t) {
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  const int32_t W = t.FWidth, H = t.FHeight, W2 = W / 2, H2 = H / 2;
  const double ratio = Quot(H, W);
  const int32_t d = BoxStep(W, n);
  // The last box is the first at least as wide as the picture; it may reach past the edges by
  // less than d, which the canvas clips.
  for (int64_t f = d; f < int64_t(W2) + d && !t.ShouldStop(); f += d) {
    t.BeginStep();
    const TRect box = CenteredBox(W2, H2, Narrow(f), ratio);
    CopyThroughThread(t, t.FNewPicture, box, box);
    t.WaitNextStep();
  }
}

void PlayBoxIn(TTransThread& t, int32_t) {
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  const int32_t W = t.FWidth, H = t.FHeight, W2 = W / 2, H2 = H / 2;
  const double ratio = Quot(H, W);
  const int32_t d = BoxStep(W, n);
  t.MakeWorkPicture();
  // Every frame is the new picture with the box of the old one on it. The boxes shrink, so after
  // the first frame only the ring the box has just left needs the new picture again.
  bool composed = false;
  TRect previous;
  for (int32_t f = W2; f > 0 && !t.ShouldStop(); f -= d) {
    t.BeginStep();
    const TRect box = CenteredBox(W2, H2, f, ratio);
    if (!composed) {
      CopyInPlace(t.FWorkPicture, t.FNewPicture, t.FNewPicture.BoundsRect());
      CopyInPlace(t.FWorkPicture, t.FOldPicture, box);
      composed = true;
    } else {
      CopyRing(t.FWorkPicture, t.FNewPicture, previous, box);
    }
    previous = box;
    t.FSrcRect = t.FDstRect = TRect{0, 0, W, H};
    t.CopyFromWork();
    t.WaitNextStep();
  }
}

}  // namespace saver
