// The slideshow's order and timing: the timer, the choice of the next item, the restart after a
// transition, the effect drawn for each picture, and the start of the slideshow.
#include <algorithm>

#include "app/ss_window.h"
#include "package/package_records.h"
#include "slideshow/item_kind.h"
#include "transitions/trans_thread.h"

namespace saver {

int32_t TSSWindow::RandomEffect(const std::string& selection) {
  if (selection.empty()) return 0;
  size_t p = size_t(FRandom.Next(int32_t(selection.size())));
  return int32_t(static_cast<unsigned char>(selection[p]));
}

void TSSWindow::ChooseNextCounter() {
  const int32_t n = int32_t(State.Package.Pictures.size());
  const bool startWithFirst = State.Package.Fixed.StartWithFirst != 0;
  PreviousCounter = ItemCounter;
  const int32_t prev = ItemCounter;
  if (n > 0) {
    for (;;) {
      switch (State.Settings.DisplayOrder) {
        case 0:
          if (!GoBack) {
            ItemCounter = int32_t((int64_t(ItemCounter) + 1) % n);
          } else {
            ItemCounter = (ItemCounter - 1) % n;  // C++ keeps the dividend's sign, as required
            if (ItemCounter < 0) ItemCounter = n - 1;
          }
          break;
        case 1:
        case 2: {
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
          if (State.Settings.DisplayOrder == 1) {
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
        if (State.Settings.DisplayOrder < 0 || State.Settings.DisplayOrder > 2) break;
        continue;
      }
      break;
    }
  }
  if (n <= 1 || (startWithFirst && n <= 2 && prev != 0)) State.Settings.Effect.clear();
  GoBack = false;
}

void TSSWindow::TimerTimer() {
  if (TransAbort) {
    FinishScreenSaver(true);
    return;
  }
  Timer.SetEnabled(false);
  StopGif();
  if (FlashShowing) {
    CloseAndStopFlash();
    MainSurface().Repaint();
    if (State.UseSecondScreen && SecondSurface()) SecondSurface()->Repaint();
  }
  if (State.PreviewMode) {
    LoadPreviewImage();
  } else {
    LoadImage(ItemCounter, false);
  }
  ChooseNextCounter();

  const int32_t n = int32_t(State.Package.Pictures.size());
  int32_t interval = State.Settings.Seconds * 1000;
  if (CurrentItem >= 0 && CurrentItem < n && State.Package.Pictures[size_t(CurrentItem)].Duration > 0)
    interval = State.Package.Pictures[size_t(CurrentItem)].Duration * 1000;
  Timer.SetInterval(interval);
  bool off = n <= 1 || State.PreviewMode || VideoPlaying || TransRunning ||
             (State.PresentationMode && !PresentationPlaying);
  Timer.SetEnabled(!off);
  if (n == 1 && IsFlashExt(State.Package.Pictures[0].Ext)) Timer.SetEnabled(true);
}

void TSSWindow::RestartTimer() {
  if (FDestroying) return;
  if (!State.PresentationMode || PresentationPlaying) Timer.SetEnabled(true);
  if (!TransAbort) {
    AnimateGif();
    return;
  }
  FinishScreenSaver(true);
  DisplayExitBanner();
}

void TSSWindow::StartSlideshow() {
  const int32_t n = int32_t(State.Package.Pictures.size());
  FirstPicture = true;
  ItemCounter = -1;
  if (State.Package.Fixed.StartWithFirst && n > 0) ItemCounter = 0;
  else ChooseNextCounter();
  const bool desktopStart = State.Settings.DesktopStart;
  LoadImage(ItemCounter, desktopStart);
  // A Flash movie or video as the first item clears the option inside LoadImage.
  if (!State.Settings.DesktopStart) ChooseNextCounter();

  if (n <= 0 || VideoPlaying) {
    Timer.SetEnabled(false);
  } else if (State.Settings.DesktopStart) {
    Timer.SetInterval(1);
    Timer.SetEnabled(true);
  } else {
    int32_t interval = State.Settings.Seconds * 1000;
    if (CurrentItem >= 0 && CurrentItem < n && State.Package.Pictures[size_t(CurrentItem)].Duration > 0)
      interval = State.Package.Pictures[size_t(CurrentItem)].Duration * 1000;
    Timer.SetInterval(interval);
    bool on = true;
    if (n == 1 && !IsFlashExt(State.Package.Pictures[0].Ext)) on = false;
    if (State.PresentationMode && !PresentationPlaying) on = false;
    Timer.SetEnabled(on);
  }
  State.Settings.DesktopStart = false;
  (void)desktopStart;
}

}  // namespace saver
