// Effects 115-120: the old and the new picture blended by partial transparency, over the whole
// frame (crossfade, fade to black) or in a soft band ahead of an unfolding strip.
#include "transitions/fade.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "draw/blend.h"
#include "transitions/families.h"
#include "transitions/region_reveal.h"
#include "transitions/strips.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

enum : int32_t { kCrossfade = 1, kFadeToBlack };
enum : int32_t { kFadeUnfoldFromLeft = 1, kFadeUnfoldFromRight, kFadeUnfoldFromUp, kFadeUnfoldFromBottom };

// The alpha range of a fade is walked in steps of 765 div N: three times 255, so that a fade
// lasts about a third of the step count in frames.
constexpr int32_t kFadeRange = 765;
constexpr uint8_t kFadeToBlackMiddle = 127;  // the frame that is pure black

constexpr uint32_t kAlphaMask = 0xFF000000u;

// Sets the alpha of every pixel to 255, writing only the pixels that are not opaque already: the
// pictures almost always are, and a read-only pass costs half a copy.
void MakeOpaque(TBitmap32& bitmap) {
  TColor32* p = bitmap.Bits();
  const size_t count = size_t(bitmap.Width()) * size_t(bitmap.Height());
  for (size_t i = 0; i < count; ++i)
    if ((p[i] & kAlphaMask) != kAlphaMask) p[i] |= kAlphaMask;
}

// `over` drawn by weight a onto `under` (transparent black without one) into `rect` of dst, each
// pixel from the same place of the pictures: one pass that reads the pictures and writes dst once.
void MixRect(TBitmap32& dst, const TRect& rect, const TBitmap32& over, const TBitmap32* under,
             uint32_t a) {
  const size_t count = size_t(rect.Width());
  for (int32_t y = rect.Top; y < rect.Bottom; ++y)
    MixRow(dst.ScanLine(y) + rect.Left, over.ScanLine(y) + rect.Left,
           under ? under->ScanLine(y) + rect.Left : nullptr, count, a);
}

// The picture sizes the engine guarantees; the fused loops rely on them.
void CheckSameSize(const TTransThread& t) {
  const auto same = [&](const TBitmap32& b) { return b.Width() == t.FWidth && b.Height() == t.FHeight; };
  if (!same(t.FNewPicture) || !same(t.FOldPicture))
    throw std::logic_error("transition pictures differ in size");
}

// Plain copy of rect of src to the same place of dst (both rectangles already inside both).
void CopySame(TBitmap32& dst, const TBitmap32& src, const TRect& rect) {
  if (rect.IsEmpty()) return;
  for (int32_t y = rect.Top; y < rect.Bottom; ++y)
    std::memcpy(dst.ScanLine(y) + rect.Left, src.ScanLine(y) + rect.Left,
                size_t(rect.Width()) * sizeof(TColor32));
}

}  // namespace

void PlayFade(TTransThread& t, int32_t kind) {
  if (kind != kCrossfade && kind != kFadeToBlack) throw std::invalid_argument("PlayFade: unknown kind");
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  CheckSameSize(t);
  const int32_t d = std::max(1, Div(kFadeRange, n));

  t.FNewPicture.DrawMode = TDrawMode::dmBlend;
  MakeOpaque(t.FNewPicture);
  if (kind == kFadeToBlack) {
    t.FOldPicture.DrawMode = TDrawMode::dmBlend;
    MakeOpaque(t.FOldPicture);
  }
  // Every pixel of a frame changes, so the frame is mixed straight onto the canvas in the
  // hand-off: composing it in the work picture and copying that would write each byte twice.
  const TRect all{0, 0, t.FWidth, t.FHeight};
  for (int32_t v = d; v < 255 && !t.ShouldStop(); v += d) {
    t.BeginStep();
    const TBitmap32* over = nullptr;  // no picture: the frame is black
    const TBitmap32* under = nullptr;
    if (kind == kCrossfade) {
      t.FNewPicture.MasterAlpha = uint8_t(v);
      over = &t.FNewPicture;
      under = &t.FOldPicture;
    } else if (v < kFadeToBlackMiddle) {
      // The old picture fades out over black...
      t.FOldPicture.MasterAlpha = uint8_t(255 - 2 * v);
      over = &t.FOldPicture;
    } else {
      // ...and the new one fades in over black.
      t.FNewPicture.MasterAlpha = uint8_t(std::min(255, 2 * v - 254));
      if (t.FNewPicture.MasterAlpha > 0) over = &t.FNewPicture;
    }
    t.FSrcRect = all;
    t.FDstRect = all;
    t.ComposeOnCanvas([over, under](TBitmap32& canvas, const TRect& rect) {
      if (over)
        MixRect(canvas, rect, *over, under, over->MasterAlpha);
      else
        canvas.FillRect(rect, 0);
    });
    t.WaitNextStep();
  }
}

void TFoldFade::Init(int32_t x0, int32_t y0, int32_t sizeX, int32_t sizeY, int32_t steps,
                     double dx, double dy, const TBitmap32& newPicture,
                     const TBitmap32& oldPicture, int32_t kind) {
  FX = x0;
  FY = y0;
  FSizeX = sizeX;
  FSizeY = sizeY;
  FStepsLeft = steps;
  FDX = dx;
  FDY = dy;
  FNewPicture = &newPicture;
  FOldPicture = &oldPicture;
  FWidth = newPicture.Width();
  FHeight = newPicture.Height();
  FStrip.SetSize(sizeX, sizeY);
  FSrcRect = TRect{x0, y0, Narrow(int64_t(x0) + sizeX), Narrow(int64_t(y0) + sizeY)};
  FKind = kind;
}

bool TFoldFade::Step() {
  if (FStepsLeft <= 0) return false;
  --FStepsLeft;
  const bool more = FStepsLeft > 0;

  using TLong = long double;
  const TLong x0 = FX, x1 = TLong(FX) + FSizeX, y0 = FY, y1 = TLong(FY) + FSizeY;
  TRect r{Round(std::min(x0, x1)), Round(std::min(y0, y1)), Round(std::max(x0, x1)),
          Round(std::max(y0, y1))};
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, FWidth);
  r.Bottom = std::min(r.Bottom, FHeight);
  FSrcRect = r;

  const auto within = [](TLong v, int32_t size) { return v >= 0 && v <= size; };
  const bool visible = (within(x0, FWidth) || within(x1, FWidth)) &&
                       (within(y0, FHeight) || within(y1, FHeight));
  if (visible) {
    FDstRect = FSrcRect;
    // The new picture is opaque, so drawing it into the strip is a copy.
    const int32_t w = std::min(FSrcRect.Width(), FStrip.Width());
    const int32_t h = std::min(FSrcRect.Height(), FStrip.Height());
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(FStrip.ScanLine(y), FNewPicture->ScanLine(FSrcRect.Top + y) + FSrcRect.Left,
                  size_t(std::max(w, 0)) * sizeof(TColor32));
    ApplyRamp();
  } else {
    FSrcRect = FDstRect = TRect{};
  }
  FX += FDX;
  FY += FDY;
  return more;
}

void TFoldFade::ApplyRamp() {
  const int32_t sw = FStrip.Width(), sh = FStrip.Height();
  if (sw == 0 || sh == 0) return;
  const bool alongX = FKind == kFadeUnfoldFromLeft || FKind == kFadeUnfoldFromRight;
  const int32_t length = alongX ? sw : sh;
  // A band one pixel deep has no ramp: its single column or row divides by zero.
  if (length - 1 == 0) throw ETransMath("division by zero");
  const bool opaqueFirst = FKind == kFadeUnfoldFromLeft || FKind == kFadeUnfoldFromUp;
  std::vector<uint32_t> ramp(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) {
    const int32_t k = opaqueFirst ? length - 1 - i : i;
    ramp[size_t(i)] = uint32_t(Ceil(static_cast<long double>(k) * 255 / (length - 1))) << 24;
  }
  for (int32_t y = 0; y < sh; ++y) {
    TColor32* row = FStrip.ScanLine(y);
    if (alongX) {
      for (int32_t x = 0; x < sw; ++x) row[x] = (row[x] & ~kAlphaMask) | ramp[size_t(x)];
    } else {
      const uint32_t alpha = ramp[size_t(y)];
      for (int32_t x = 0; x < sw; ++x) row[x] = (row[x] & ~kAlphaMask) | alpha;
    }
  }
}

void PlayFadeUnfold(TTransThread& t, int32_t kind) {
  if (kind < kFadeUnfoldFromLeft || kind > kFadeUnfoldFromBottom)
    throw std::invalid_argument("PlayFadeUnfold: unknown kind");
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  CheckSameSize(t);
  t.MakeWorkPicture();
  const int32_t w = t.FWidth, h = t.FHeight;
  using TLong = long double;
  const double stepX = Quot(w, n), stepY = Quot(h, n);
  const int32_t foldX = Ceil(TLong(w) / n), foldY = Ceil(TLong(h) / n);
  const int32_t bandX = Ceil(TLong(w) / 10), bandY = Ceil(TLong(h) / 10);
  const int32_t longFold = Narrow(int64_t(n) + 1);

  TFold fold;
  TFoldFade band;
  switch (kind) {
    case kFadeUnfoldFromLeft:
      fold.Init(0, 0, foldX, h, n, stepX, 0, t.FNewPicture);
      band.Init(foldX, 0, bandX, h, n, stepX, 0, t.FNewPicture, t.FOldPicture, kind);
      break;
    case kFadeUnfoldFromRight:
      fold.Init(w, 0, -foldX, h, longFold, -stepX, 0, t.FNewPicture);
      band.Init(Narrow(int64_t(w) - foldX - bandX), 0, bandX, h, n, -stepX, 0, t.FNewPicture,
                t.FOldPicture, kind);
      break;
    case kFadeUnfoldFromUp:
      fold.Init(0, 0, w, foldY, n, 0, stepY, t.FNewPicture);
      band.Init(0, foldY, w, bandY, n, 0, stepY, t.FNewPicture, t.FOldPicture, kind);
      break;
    default:
      fold.Init(0, h, w, -foldY, longFold, 0, -stepY, t.FNewPicture);
      band.Init(0, Narrow(int64_t(h) - foldY - bandY), w, bandY, n, 0, -stepY, t.FNewPicture,
                t.FOldPicture, kind);
      break;
  }

  t.FWorkPicture.DrawMode = TDrawMode::dmBlend;
  band.FStrip.DrawMode = TDrawMode::dmBlend;
  const TRect bounds = t.FWorkPicture.BoundsRect();
  for (;;) {
    t.BeginStep();
    const bool more = fold.Step();
    t.FSrcRect = fold.FSrcRect;
    t.FDstRect = fold.FDstRect;
    t.CopyFromNew();

    band.Step();
    t.FSrcRect = band.FSrcRect;
    t.FDstRect = band.FDstRect;
    if (!t.FDstRect.IsEmpty()) {
      // The band is recomposed from the old picture every step, so no blending accumulates.
      CopySame(t.FWorkPicture, t.FOldPicture, t.FSrcRect);
      TRect dst{t.FSrcRect.Left, t.FSrcRect.Top, t.FSrcRect.Left + band.FStrip.Width(),
                t.FSrcRect.Top + band.FStrip.Height()};
      TRect src{0, 0, band.FStrip.Width(), band.FStrip.Height()};
      if (dst.Right > bounds.Right) {
        src.Right -= dst.Right - bounds.Right;
        dst.Right = bounds.Right;
      }
      if (dst.Bottom > bounds.Bottom) {
        src.Bottom -= dst.Bottom - bounds.Bottom;
        dst.Bottom = bounds.Bottom;
      }
      if (!src.IsEmpty()) t.FWorkPicture.Draw(dst.Left, dst.Top, src, band.FStrip);
    }
    t.CopyFromWork();

    if (!more || t.ShouldStop()) return;
    t.WaitNextStep();
  }
}

}  // namespace saver
