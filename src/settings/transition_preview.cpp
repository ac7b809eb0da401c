/*
 * Paints two small landscapes in code and plays transition effects between them on a surface the
 * caller supplies. A click only aborts the running effect and records a request; a later timer
 * tick starts the selected effect once the engine is idle, so this class does not start it while
 * an effect still runs. Start must come first, because ticks do nothing until the surface is
 * known.
 */
#include "settings/transition_preview.h"

#include <cmath>

#include "draw/gradient.h"
#include "platform/window.h"
#include "settings/config_panel_layout.h"
#include "transitions/trans_engine.h"

namespace saver {

namespace {

// Opaque 0xAARRGGBB from red, green, blue.
constexpr TColor32 Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// A vertical blend from `top` to `bottom`.
void Sky(TBitmap32& picture, TColor32 top, TColor32 bottom) {
  const int32_t h = picture.Height();
  for (int32_t y = 0; y < h; ++y) {
    // Dividing by h - 1 makes the last row exactly the bottom colour, and the max avoids dividing
    // by zero for a single row. With 95 rows, row 47 gives 47 * 255 / 94 = 127, about an even mix.
    const uint32_t t = uint32_t(y * 255 / std::max(h - 1, 1));
    auto mix = [t](TColor32 a, TColor32 b, int shift) {
      return (((a >> shift) & 0xFF) * (255 - t) + ((b >> shift) & 0xFF) * t) / 255;
    };
    const TColor32 c = Rgb(mix(top, bottom, 16), mix(top, bottom, 8), mix(top, bottom, 0));
    for (int32_t x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, c);
  }
}

// Everything below the curve y = base + amplitude * sin(x * frequency + phase) takes `colour`.
void Hills(TBitmap32& picture, double base, double amplitude, double frequency, double phase, TColor32 colour) {
  for (int32_t x = 0; x < picture.Width(); ++x) {
    const int32_t top = int32_t(base + amplitude * std::sin(x * frequency + phase));
    for (int32_t y = std::max(top, 0); y < picture.Height(); ++y) picture.SetPixel(x, y, colour);
  }
}

void Disc(TBitmap32& picture, int32_t cx, int32_t cy, int32_t r, TColor32 colour) {
  for (int32_t y = cy - r; y <= cy + r; ++y)
    for (int32_t x = cx - r; x <= cx + r; ++x)
      if (x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height() &&
          (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
        picture.SetPixel(x, y, colour);
}

}  // namespace

TTransitionPreview::TTransitionPreview(TMessageLoop& loop, TTransEngine& engine)
    : tmrPreviewTrans(loop, kTimerInterval), FEngine(engine) {
  tmrPreviewTrans.OnTimer = [this] { tmrPreviewTransTimer(); };
  FPictures[0] = SamplePicture(0);
  FPictures[1] = SamplePicture(1);
}

TBitmap32 TTransitionPreview::SamplePicture(int which) {
  TBitmap32 picture(kPreviewWidth, kPreviewHeight);
  if (which == 0) {
    // Day: a blue sky, the sun, green hills.
    Sky(picture, Rgb(60, 130, 220), Rgb(190, 225, 250));
    Disc(picture, 88, 24, 11, Rgb(255, 220, 60));
    Hills(picture, 66, 7, 0.07, 0.5, Rgb(70, 150, 60));
    Hills(picture, 78, 5, 0.11, 2.0, Rgb(40, 110, 40));
  } else {
    // Evening: an orange to purple sky, a low red sun, dark mountains.
    Sky(picture, Rgb(250, 160, 60), Rgb(110, 40, 110));
    // The disc spans rows 46 to 74; the mountains are painted after it and hide its lower part, so
    // the order of these calls matters.
    Disc(picture, 34, 60, 14, Rgb(240, 80, 40));
    Hills(picture, 62, 14, 0.09, 1.0, Rgb(60, 30, 70));
    Hills(picture, 80, 6, 0.15, 0.3, Rgb(30, 15, 35));
  }
  return picture;
}

void TTransitionPreview::Start(ISurface& image) {
  FImage = &image;
  image.SetSize(FPictures[1].Width(), FPictures[1].Height());
  // Picture 1 is shown first and PreviewToggle begins false, so the first effect leads to picture
  // 0, a visible change.
  image.Bitmap().Draw(0, 0, FPictures[1]);
  image.Repaint();
  tmrPreviewTrans.SetEnabled(true);
}

void TTransitionPreview::Stop() {
  tmrPreviewTrans.SetEnabled(false);
  FEngine.TransAbort = true;
}

void TTransitionPreview::lbEffectsClick() {
  FEngine.TransAbort = true;
  PreviewPending = true;
}

void TTransitionPreview::tmrPreviewTransTimer() {
  if (FEngine.TransRunning || !PreviewPending || !FImage) return;
  // Without a selected row the request stays pending, and a later tick tries again.
  const int32_t row = SelectedRow ? SelectedRow() : -1;
  if (row < 0) return;
  // Cleared before the engine starts, so that a click handled while the effect plays can set it
  // again and is not lost.
  PreviewPending = false;
  FEngine.Start(*FImage, FPictures[PreviewToggle ? 1 : 0], row + 1, kFrameDelay, kStepCount, nullptr);
  PreviewToggle = !PreviewToggle;
}

}  // namespace saver
