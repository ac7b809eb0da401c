// The slideshow's order and timing: the timer, the choice of the next item, the restart after a
// transition, the effect drawn for each picture, and the start of the slideshow.
#include <algorithm>
#include <cstdint>

#include "package/display_values.h"
#include "package/package_records.h"
#include "platform/desktop.h"
#include "platform/window.h"
#include "slideshow/item_kind.h"
#include "slideshow/slideshow.h"
#include "transitions/trans_engine.h"
#include "text/file_names.h"

namespace saver {

int32_t TSlideshow::DisplayInterval() const {
  // Both values come from the package or the settings: the product is formed in 64 bits and kept
  // to what the timer can hold (a negative one still never fires).
  int64_t seconds = FSettings.Seconds;
  const int32_t n = int32_t(FPackage.Pictures.size());
  if (CurrentItem >= 0 && CurrentItem < n && FPackage.Pictures[size_t(CurrentItem)].Duration > 0)
    seconds = FPackage.Pictures[size_t(CurrentItem)].Duration;
  return int32_t(std::clamp<int64_t>(seconds * 1000, INT32_MIN, INT32_MAX));
}

int32_t TSlideshow::RandomEffect(const std::string& selection) {
  if (selection.empty()) return 0;
  size_t p = size_t(FRandom.Next(int32_t(selection.size())));
  return int32_t(static_cast<unsigned char>(selection[p]));
}

void TSlideshow::ChooseNextCounter() {
  const int32_t n = int32_t(FPackage.Pictures.size());
  const bool startWithFirst = FPackage.Fixed.StartWithFirst != 0;
  PreviousCounter = ItemCounter;
  const int32_t prev = ItemCounter;
  if (n > 0) {
    for (;;) {
      switch (TDisplayOrder(FSettings.DisplayOrder)) {
        case TDisplayOrder::Sequential:
          if (!GoBack) {
            ItemCounter = int32_t((int64_t(ItemCounter) + 1) % n);
          } else {
            ItemCounter = (ItemCounter - 1) % n;  // C++ keeps the dividend's sign, as required
            if (ItemCounter < 0) ItemCounter = n - 1;
          }
          break;
        case TDisplayOrder::Random:
        case TDisplayOrder::Shuffle: {
          if (ItemOrder.empty()) {
            ItemOrder.resize(size_t(n));
            for (int32_t i = 0; i < n; ++i) ItemOrder[size_t(i)] = i;
            for (int64_t k = 1;; ++k) {
              int32_t a = FRandom.Next(n);
              int32_t b = FRandom.Next(n);
              std::swap(ItemOrder[size_t(a)], ItemOrder[size_t(b)]);
              if ((k > 3 * int64_t(n) && ItemOrder.back() != prev) || n < 2) break;
            }
          }
          ItemCounter = ItemOrder.back();
          if (TDisplayOrder(FSettings.DisplayOrder) == TDisplayOrder::Random) {
            ItemOrder.pop_back();
          } else {
            std::rotate(ItemOrder.begin(), ItemOrder.begin() + 1, ItemOrder.end());
          }
          break;
        }
        default:
          break;
      }
      if (n > 1 && startWithFirst && ItemCounter <= 0) {
        // An order that is exhausted and refilled may offer item 0 again: choose once more. With
        // another order value nothing changes, so there is nothing to choose again.
        if (!IsDisplayOrder(FSettings.DisplayOrder)) break;
        continue;
      }
      break;
    }
  }
  if (n <= 1 || (startWithFirst && n <= 2 && prev != 0)) FSettings.Effect.clear();
  GoBack = false;
}

void TSlideshow::TimerTimer() {
  if (FEngine.TransAbort) {
    FinishScreenSaver(true);
    return;
  }
  Timer.SetEnabled(false);
  StopGif();
  // Only a presentation's Next or Back comes while a video plays: it goes before the next item.
  if (VideoPlaying) {
    const std::string file = MPlay.FileName;
    MPlay.Close();
    PanelVisible = false;
    VideoPlaying = false;
    RemoveFileQuietly(file);
  }
  if (FlashShowing) {
    CloseAndStopFlash();
    MainSurface().Repaint();
    if (SecondSurface()) SecondSurface()->Repaint();
  }
  if (FMode.Preview) {
    LoadPreviewImage();
  } else {
    LoadImage(ItemCounter, false);
  }
  ChooseNextCounter();

  const int32_t n = int32_t(FPackage.Pictures.size());
  Timer.SetInterval(DisplayInterval());
  bool off = n <= 1 || FMode.Preview || VideoPlaying || FEngine.TransRunning ||
             (FMode.Presentation && !PresentationPlaying);
  Timer.SetEnabled(!off);
  if (n == 1 && IsFlashExt(FPackage.Pictures[0].Ext)) Timer.SetEnabled(true);
}

void TSlideshow::RestartTimer() {
  if (FHalted) return;
  if (!FMode.Presentation || PresentationPlaying) Timer.SetEnabled(true);
  if (!FEngine.TransAbort) {
    AnimateGif();
    return;
  }
  FinishScreenSaver(true);
  DisplayExitBanner();
}

void TSlideshow::StartSlideshow(ISurface* second) {
  FSecond = second;
  if (FMode.Presentation) {
    // The control panel's place: centred at the bottom of the screen.
    const TRect screen = FPlatform.Desktop->ScreenRect();
    const int32_t left = screen.Left + (screen.Width() - kPresPanelWidth) / 2;
    const int32_t top = screen.Top + screen.Height() - kPresPanelHeight - kPresPanelBottomMargin;
    PresPanelRect = TRect{left, top, left + kPresPanelWidth, top + kPresPanelHeight};
  }
  const int32_t n = int32_t(FPackage.Pictures.size());
  FirstPicture = true;
  ItemCounter = -1;
  if (FPackage.Fixed.StartWithFirst && n > 0) ItemCounter = 0;
  else ChooseNextCounter();
  LoadImage(ItemCounter, FSettings.DesktopStart);
  // A Flash movie or video as the first item clears the option inside LoadImage.
  if (!FSettings.DesktopStart) ChooseNextCounter();

  if (n <= 0 || VideoPlaying) {
    Timer.SetEnabled(false);
  } else if (FSettings.DesktopStart) {
    Timer.SetInterval(1);
    Timer.SetEnabled(true);
  } else {
    Timer.SetInterval(DisplayInterval());
    bool on = true;
    if (n == 1 && !IsFlashExt(FPackage.Pictures[0].Ext)) on = false;
    if (FMode.Presentation && !PresentationPlaying) on = false;
    Timer.SetEnabled(on);
  }
  FSettings.DesktopStart = false;
}

}  // namespace saver
