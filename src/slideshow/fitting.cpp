// Fitting a picture into the frame: FitRect, the target rectangle of each size mode, and
// ComposePicture.
#include <cmath>
#include <cstdlib>

#include "app/ss_window.h"
#include "slideshow/fitting.h"

namespace saver {

namespace {

// Round half to even, as the runtime's Round does.
int64_t RoundEven(double v) { return int64_t(std::nearbyint(v)); }

}  // namespace

TRect FitRect(int32_t areaW, int32_t areaH, int32_t picW, int32_t picH) {
  int64_t width = areaW, height = areaH;
  if (areaW != 0 && areaH != 0 && picW != 0 && picH != 0) {
    if (double(picW) / double(picH) >= double(areaW) / double(areaH)) {
      width = areaW;
      height = RoundEven(double(int64_t(areaW) * picH) / double(picW));
    } else {
      height = areaH;
      width = RoundEven(double(int64_t(areaH) * picW) / double(picH));
    }
  }
  int32_t left = int32_t((areaW - width) / 2);
  int32_t top = int32_t((areaH - height) / 2);
  return TRect{left, top, int32_t(left + width), int32_t(top + height)};
}

TRect TSSWindow::TargetRect(int32_t mode, int32_t W, int32_t H, int32_t w, int32_t h) {
  auto centred = [&] {
    int32_t l = (W - w) / 2, t = (H - h) / 2;
    return TRect{l, t, l + w, t + h};
  };
  auto randomPosition = [&] {
    int32_t dx = W - w, dy = H - h;
    int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int32_t x = FRandom.Next(std::abs(dx)) * sx;
    int32_t y = FRandom.Next(std::abs(dy)) * sy;
    return TRect{x, y, x + w, y + h};
  };
  auto fitRandom = [&] {
    TRect r = FitRect(W, H, w, h);
    if (r.Left > 0) {
      int32_t l = FRandom.Next(2 * r.Left);
      r.Right += l - r.Left;
      r.Left = l;
    }
    if (r.Top > 0) {
      int32_t t = FRandom.Next(2 * r.Top);
      r.Bottom += t - r.Top;
      r.Top = t;
    }
    return r;
  };
  switch (mode) {
    case 1:
      return TRect{0, 0, W, H};
    case 0: {
      if (w <= 0 || h <= 0) return TRect{0, 0, W, H};
      if (double(W) / double(w) > double(H) / double(h)) {
        int32_t s = int32_t(int64_t(w) * H / h);
        return TRect{W / 2 - s / 2, 0, W / 2 + s / 2, H};
      }
      int32_t s = int32_t(int64_t(h) * W / w);
      return TRect{0, H / 2 - s / 2, W, H / 2 + s / 2};
    }
    case 4:
      if (h > H || w > W) return FitRect(W, H, w, h);
      return centred();
    case 2:
      return centred();
    case 5:
      if (W < w || H < h) return fitRandom();
      return randomPosition();
    case 3:
      return randomPosition();
    default:
      return fitRandom();
  }
}

void ComposePicture(TBitmap32& picture, TBitmap32& frame, const TRect& rect, bool makeOpaque,
                    const TBitmap32* mask) {
  if (makeOpaque) picture.ResetAlpha(255);
  try {
    TBitmap32 layer(frame.Width(), frame.Height());
    layer.Clear(0);
    TBitmap32 maskLayer;
    if (mask) {
      maskLayer.SetSize(frame.Width(), frame.Height());
      maskLayer.Clear(kBlack32);
      if (!mask->Empty()) {
        TBitmap32 m = *mask;
        m.DrawMode = TDrawMode::dmBlend;
        maskLayer.DrawScaled(rect, m.BoundsRect(), m);
      }
    }
    picture.DrawMode = TDrawMode::dmBlend;
    layer.DrawScaled(rect, picture.BoundsRect(), picture);
    if (mask) {
      for (int32_t y = 0; y < layer.Height(); ++y) {
        TColor32* row = layer.ScanLine(y);
        const TColor32* m = maskLayer.ScanLine(y);
        for (int32_t x = 0; x < layer.Width(); ++x)
          row[x] = (row[x] & 0x00FFFFFFu) | (TColor32(BlueComponent(m[x])) << 24);
      }
    }
    layer.DrawMode = TDrawMode::dmBlend;
    frame.Draw(0, 0, layer);
  } catch (...) {
    try {
      picture.DrawMode = TDrawMode::dmBlend;
      frame.DrawScaled(rect, picture.BoundsRect(), picture);
    } catch (...) {
    }
  }
}

}  // namespace saver
