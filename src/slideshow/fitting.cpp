// Placing a picture in the frame: FitRect, the target rectangle of each size mode, the anchors of
// logos and captions, and ComposePicture.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "slideshow/fitting.h"

namespace saver {

namespace {

// Round half to even, as the runtime's Round does.
int64_t RoundEven(double v) { return int64_t(std::nearbyint(v)); }

// A w x h rectangle at (x, y), moved as little as needed for its edges to fit in 32 bits.
TRect RectAt(int64_t x, int64_t y, int32_t w, int32_t h) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Taking the width off the upper limit keeps left + w in range too: a width of 100 caps left at
  // 2147483547.
  const int64_t left = std::clamp<int64_t>(x, kMin, kMax - std::max(w, 0));
  const int64_t top = std::clamp<int64_t>(y, kMin, kMax - std::max(h, 0));
  return TRect{int32_t(left), int32_t(top), int32_t(left + w), int32_t(top + h)};
}

}  // namespace

// A margin pushes the item inward from the edge it is anchored to, but shifts a centred item right
// or down. In an area 800 wide, an item of 200 with mx 10 starts at 10, 590 or 310 for left, right
// and centre.
TRect PlaceOnArea(int32_t areaW, int32_t areaH, int32_t w, int32_t h, int32_t anchor, int32_t mx,
                  int32_t my) {
  // Division truncates toward zero, as C++ integer division does.
  const int64_t rightX = int64_t(areaW) - w - mx;
  const int64_t centreX = (int64_t(areaW) - w) / 2 + mx;
  const int64_t bottomY = int64_t(areaH) - h - my;
  int64_t x = 0;
  int64_t y = 0;
  switch (TAnchor(anchor)) {
    case TAnchor::TopLeft: x = mx; y = my; break;
    case TAnchor::TopRight: x = rightX; y = my; break;
    case TAnchor::TopCentre: x = centreX; y = my; break;
    case TAnchor::BottomLeft: x = mx; y = bottomY; break;
    case TAnchor::BottomRight: x = rightX; y = bottomY; break;
    case TAnchor::BottomCentre: x = centreX; y = bottomY; break;
    default: x = centreX; y = (int64_t(areaH) - h) / 2 + my; break;
  }
  return RectAt(x, y, w, h);
}

TRect FitRect(int32_t areaW, int32_t areaH, int32_t picW, int32_t picH) {
  int64_t width = areaW, height = areaH;
  if (areaW != 0 && areaH != 0 && picW != 0 && picH != 0) {
    // The relatively wider shape fills the width, otherwise the height is filled. A 400 x 800
    // picture in 800 x 600 has ratio 0.5 against 1.33, so it becomes 300 x 600 with left at 250.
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

TRect TargetRect(int32_t mode, int32_t W, int32_t H, int32_t w, int32_t h, TRandom& random) {
  auto centred = [&] {
    // A picture larger than the frame gets a negative corner: 1000 wide in 800 starts at -100 and
    // overhangs both sides equally.
    int32_t l = (W - w) / 2, t = (H - h) / 2;
    return TRect{l, t, l + w, t + h};
  };
  auto randomPosition = [&] {
    int32_t dx = W - w, dy = H - h;
    // The sign is applied after the draw, so an oversized picture is moved left or up, never
    // inward from the frame's corner.
    int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int32_t x = random.Next(std::abs(dx)) * sx;
    int32_t y = random.Next(std::abs(dy)) * sy;
    return TRect{x, y, x + w, y + h};
  };
  auto fitRandom = [&] {
    TRect r = FitRect(W, H, w, h);
    // Twice the centred margin is the whole free space on that axis. Both edges move together,
    // which keeps the fitted size, and an axis without a margin uses no random number.
    if (r.Left > 0) {
      int32_t l = random.Next(2 * r.Left);
      r.Right += l - r.Left;
      r.Left = l;
    }
    if (r.Top > 0) {
      int32_t t = random.Next(2 * r.Top);
      r.Bottom += t - r.Top;
      r.Top = t;
    }
    return r;
  };
  switch (TSizeMode(mode)) {
    case TSizeMode::Stretch:
      return TRect{0, 0, W, H};
    case TSizeMode::Fit: {
      if (w <= 0 || h <= 0) return TRect{0, 0, W, H};
      if (double(W) / double(w) > double(H) / double(h)) {
        // Halving s on each side drops an odd pixel: 400 x 450 in 800 x 600 gives s = 533 and a
        // rectangle from 134 to 666, 532 wide. FitRect would keep 533.
        int32_t s = int32_t(int64_t(w) * H / h);
        return TRect{W / 2 - s / 2, 0, W / 2 + s / 2, H};
      }
      int32_t s = int32_t(int64_t(h) * W / w);
      return TRect{0, H / 2 - s / 2, W, H / 2 + s / 2};
    }
    case TSizeMode::FitIfTooBigCentred:
      if (h > H || w > W) return FitRect(W, H, w, h);
      return centred();
    case TSizeMode::OwnSizeCentred:
      return centred();
    case TSizeMode::FitIfTooBigRandom:
      if (W < w || H < h) return fitRandom();
      return randomPosition();
    case TSizeMode::OwnSizeRandom:
      return randomPosition();
    default:
      return fitRandom();
  }
}

void ComposePicture(TBitmap32& picture, TBitmap32& frame, const TRect& rect, bool makeOpaque,
                    const TBitmap32* mask) {
  if (makeOpaque) picture.ResetAlpha(255);
  if (makeOpaque && !mask) {
    // An opaque picture covers every pixel of its rectangle: drawn straight into the frame it
    // gives what the layer below would, without a frame-sized layer and a second pass.
    picture.DrawMode = TDrawMode::dmOpaque;
    frame.DrawScaled(rect, picture.BoundsRect(), picture);
    picture.DrawMode = TDrawMode::dmBlend;
    return;
  }
  try {
    // The layer starts transparent, so the frame stays as it was outside the rectangle. The frame
    // itself is touched only by the last draw, which leaves it intact for the fallback if an
    // earlier step throws.
    TBitmap32 layer(frame.Width(), frame.Height());
    layer.Clear(0);
    TBitmap32 maskLayer;
    if (mask) {
      maskLayer.SetSize(frame.Width(), frame.Height());
      maskLayer.Clear(kBlack32);
      // An empty mask leaves the mask layer black, which hides the whole picture.
      if (!mask->Empty()) {
        TBitmap32 m = *mask;
        m.DrawMode = TDrawMode::dmBlend;
        maskLayer.DrawScaled(rect, m.BoundsRect(), m);
      }
    }
    picture.DrawMode = TDrawMode::dmBlend;
    layer.DrawScaled(rect, picture.BoundsRect(), picture);
    if (mask) {
      // The mask replaces the picture's own alpha instead of scaling it; a blue byte of 128 gives
      // alpha 128.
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
      // The fallback ignores the mask, and a second failure leaves the picture undrawn or partly
      // drawn without telling the caller.
      picture.DrawMode = TDrawMode::dmBlend;
      frame.DrawScaled(rect, picture.BoundsRect(), picture);
    } catch (...) {
    }
  }
}

}  // namespace saver
