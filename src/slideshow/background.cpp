// The background every picture is laid on: a gradient of the package's colours (or a copy of the
// desktop), with the optional background picture.
#include <cstdio>

#include "app/ss_window.h"
#include "draw/colour.h"
#include "draw/gradient.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "slideshow/background.h"
#include "slideshow/fitting.h"

namespace saver {

TColor RandomColour(TRandom& random) {
  int32_t r = random.Next(256), g = random.Next(256), b = random.Next(256);
  return TColor(r | (g << 8) | (b << 16));
}

void TSSWindow::DrawBackgroundPicture(TBitmap32& canvas, int32_t w, int32_t h, int32_t mode,
                                      const TBitmap32& picture) {
  const int32_t pw = picture.Width(), ph = picture.Height();
  auto scaled = [&] {
    TRect r = FitRect(w, h, pw, ph);
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    TBitmap32 copy = picture;
    ComposePicture(copy, canvas, r, true, nullptr);
  };
  TBitmap32 opaque = picture;
  opaque.DrawMode = TDrawMode::dmBlend;
  if (mode == 0) {
    if (pw <= 0 || ph <= 0) return;
    for (int32_t y = 0; y < h; y += ph)
      for (int32_t x = 0; x < w; x += pw) canvas.Draw(x, y, opaque);
  } else if (mode == 1) {
    scaled();
  } else {
    int32_t x = (w - pw) / 2, y = (h - ph) / 2;
    if (x >= 0 && y >= 0) canvas.Draw(x, y, opaque);
    else scaled();
  }
}

void TSSWindow::PrepareBackground() {
  // The window colour and the random colours and style were settled by ReadData (7a).
  TSCFixedSizeInfo& fixed = State.Package.Fixed;
  TRect client = FPlatform.Windows->MainWindow().Bounds();
  const int32_t w = client.Width(), h = client.Height();
  BackgroundBitmap.SetSize(w, h);
  BackgroundBitmap.Clear(kBlack32);
  if (fixed.DesktopBackground) {
    FPlatform.Windows->CaptureDesktop(TRect{0, 0, w, h}, BackgroundBitmap);
  } else {
    GradientFill(BackgroundBitmap, GradientStyleTable(fixed.GradientStyle), fixed.BackColor1,
                 TRect{0, 0, w, h}, fixed.BackColor2);
  }
  BackgroundPicture.reset();
  if (fixed.BackgroundPackedSize != 0 && FPlatform.WorkFolder) {
    try {
      std::string path = GetWorkFolder(*FPlatform.WorkFolder) + BackgroundFileName(fixed);
      ExtractItem(State.Package, BackgroundSource(State.Package), path);
      auto picture = std::make_unique<TBitmap32>(LoadPicture(path));
      DrawBackgroundPicture(BackgroundBitmap, w, h, fixed.BackPictureMode, *picture);
      BackgroundPicture = std::move(picture);
    } catch (...) {
      // Optional content: without it the background is the gradient alone.
    }
  }
}

void RefreshBackground(TSSWindow& window) {
  TSCFixedSizeInfo& fixed = window.State.Package.Fixed;
  if (!fixed.RepaintBackground || fixed.DesktopBackground) return;
  if (fixed.RandomColors) {
    fixed.BackColor1 = RandomColour(window.Random());
    fixed.BackColor2 = RandomColour(window.Random());
  }
  if (fixed.RandomGradient) fixed.GradientStyle = window.Random().Next(8) + 1;
  TBitmap32& bg = window.BackgroundBitmap;
  GradientFill(bg, GradientStyleTable(fixed.GradientStyle), fixed.BackColor1,
               TRect{0, 0, bg.Width(), bg.Height()}, fixed.BackColor2);
  if (window.BackgroundPicture)
    window.DrawBackgroundPicture(bg, bg.Width(), bg.Height(), fixed.BackPictureMode,
                                 *window.BackgroundPicture);
}

}  // namespace saver
