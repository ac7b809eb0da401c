// The background every picture is laid on: a gradient of the package's colours (or a copy of the
// desktop), with the optional background picture.

#include "draw/colour.h"
#include "draw/gradient.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/desktop.h"
#include "runtime/message_loop.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "slideshow/background.h"
#include "slideshow/fitting.h"
#include "slideshow/item_pictures.h"
#include "slideshow/slideshow.h"

namespace saver {

TColor RandomColour(TRandom& random) {
  int32_t r = random.Next(256), g = random.Next(256), b = random.Next(256);
  return TColor(r | (g << 8) | (b << 16));
}

void TSlideshow::DrawBackgroundPicture(TBitmap32& canvas, int32_t w, int32_t h, int32_t mode,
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
  if (TBackPictureMode(mode) == TBackPictureMode::Tile) {
    if (pw <= 0 || ph <= 0) return;
    for (int32_t y = 0; y < h; y += ph)
      for (int32_t x = 0; x < w; x += pw) canvas.Draw(x, y, opaque);
  } else if (TBackPictureMode(mode) == TBackPictureMode::Fit) {
    scaled();
  } else {
    int32_t x = (w - pw) / 2, y = (h - ph) / 2;
    if (x >= 0 && y >= 0) canvas.Draw(x, y, opaque);
    else scaled();
  }
}

void TSlideshow::PrepareBackground() {
  // A copy of the desktop is taken now, before the saver's window covers it. The gradient and the
  // background picture wait for the first frame that shows them, or for the first picture to be
  // on screen: a picture that covers the screen needs no background, and its full-screen bitmap
  // is memory touched before the picture appears.
  FBackgroundPrepared = false;
  FBackgroundOutdated = false;
  if (FPackage.Fixed.DesktopBackground) Background();
}

void TSlideshow::PrepareBackgroundLater() {
  if (FBackgroundPrepared && !FBackgroundOutdated) return;
  FPlatform.Loop->Post([this] {
    if (!FHalted) Background();
  });
}

const TBitmap32& TSlideshow::Background() {
  if (!FBackgroundPrepared) PaintBackground();
  else if (FBackgroundOutdated) RepaintBackground();
  FBackgroundPrepared = true;
  FBackgroundOutdated = false;
  return BackgroundBitmap;
}

void TSlideshow::PaintBackground() {
  // The window colour and the random colours and style were settled when the package was read
  // (or anew by RefreshBackground).
  TSCFixedSizeInfo& fixed = FPackage.Fixed;
  TRect client = FPlatform.Windows->MainWindow().Bounds();
  const int32_t w = client.Width(), h = client.Height();
  BackgroundBitmap.SetSize(w, h);
  BackgroundBitmap.Clear(kBlack32);
  if (fixed.DesktopBackground) {
    FPlatform.Desktop->CaptureDesktop(TRect{0, 0, w, h}, BackgroundBitmap);
  } else {
    GradientFill(BackgroundBitmap, GradientStyleTable(fixed.GradientStyle), fixed.BackColor1,
                 TRect{0, 0, w, h}, fixed.BackColor2);
  }
  BackgroundPicture.reset();
  if (fixed.BackgroundPackedSize != 0 && FPlatform.WorkFolder) {
    try {
      auto picture = std::make_unique<TBitmap32>(
          LoadPictureItem(FPackage, *FPlatform.WorkFolder, BackgroundSource(FPackage), BackgroundFileName(fixed)));
      DrawBackgroundPicture(BackgroundBitmap, w, h, fixed.BackPictureMode, *picture);
      BackgroundPicture = std::move(picture);
    } catch (...) {
      // Optional content: without it the background is the gradient alone.
    }
  }
}

void TSlideshow::RefreshBackground() {
  TSCFixedSizeInfo& fixed = FPackage.Fixed;
  if (!fixed.RepaintBackground || fixed.DesktopBackground) return;
  if (fixed.RandomColors) {
    fixed.BackColor1 = RandomColour(FRandom);
    fixed.BackColor2 = RandomColour(FRandom);
  }
  if (fixed.RandomGradient) fixed.GradientStyle = FRandom.Next(8) + 1;
  // Painted when a frame shows it (a background not made yet is made with these colours).
  FBackgroundOutdated = true;
}

void TSlideshow::RepaintBackground() {
  TSCFixedSizeInfo& fixed = FPackage.Fixed;
  TBitmap32& bg = BackgroundBitmap;
  GradientFill(bg, GradientStyleTable(fixed.GradientStyle), fixed.BackColor1,
               TRect{0, 0, bg.Width(), bg.Height()}, fixed.BackColor2);
  if (BackgroundPicture)
    DrawBackgroundPicture(bg, bg.Width(), bg.Height(), fixed.BackPictureMode, *BackgroundPicture);
}

}  // namespace saver
