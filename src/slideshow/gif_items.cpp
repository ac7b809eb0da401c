// Animated GIF items: the frames after the first are drawn by GifTimer over the item's background
// into the picture's rectangle, once the picture is on screen.
#include "draw/bitmap_helpers.h"
#include "pictures/picture_reader.h"
#include "platform/window.h"
#include "slideshow/slideshow.h"

namespace saver {

inline constexpr int32_t kZeroDelayFrameMs = 100;

void TSlideshow::LoadGif() {
  StopGif();
  Gif = std::make_unique<TGifAnimation>(GifFileName);
}

void TSlideshow::AnimateGif() {
  if (Gif && Gif->FrameCount() > 1) {
    GifTimer.SetInterval(1);
    GifTimer.SetEnabled(true);
  }
}

void TSlideshow::StopGif() {
  GifTimer.SetEnabled(false);
  Gif.reset();
}

void TSlideshow::GifTimerTimer() {
  GifTimer.SetEnabled(false);
  if (!Gif || Gif->FrameCount() == 0) return;
  try {
    TBitmap32 frame = Gif->Frame(GifFrameIndex);
    frame.ResetAlpha(255);
    frame.DrawMode = TDrawMode::dmOpaque;
    int64_t transparent = Gif->TransparentColor(GifFrameIndex);
    if (Gif->Transparent()) {
      if (transparent >= 0)
        ReplaceColour(frame, TColor32(transparent) | 0xFF000000u, FPackage.Fixed.BackColor1);
      frame.DrawMode = TDrawMode::dmBlend;
    }
    TBitmap32 layer = GifBackground;
    layer.DrawScaled(PictureRect, frame.BoundsRect(), frame);
    if (DisplaySurface) {
      TBitmap32& target = DisplaySurface->Bitmap();
      target.Draw(0, 0, layer);
      DisplaySurface->Repaint();
    }
  } catch (...) {
    // A frame that cannot be drawn is skipped; the next one is still scheduled.
  }
  ++GifFrameIndex;
  if (GifFrameIndex == Gif->FrameCount() && Gif->Loops()) GifFrameIndex = 0;
  if (GifFrameIndex != Gif->FrameCount()) {
    // A timer of interval 0 never fires: a frame stored without a delay shows for 100 ms, as
    // browsers do, instead of stopping the animation there.
    int32_t delay = Gif->Delay(GifFrameIndex);
    GifTimer.SetInterval(delay > 0 ? delay : kZeroDelayFrameMs);
    GifTimer.SetEnabled(true);
  }
}

}  // namespace saver
