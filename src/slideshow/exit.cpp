// Exit conditions and shutdown: the application-wide message hook, the finish of the saver with
// its password check and its deferral during a transition, and the exit banner.
#include "slideshow/slideshow.h"

#include "package/item_access.h"
#include "package/web_address.h"
#include "pictures/picture_reader.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "slideshow/exit_rules.h"
#include "slideshow/item_pictures.h"
#include "transitions/trans_engine.h"

namespace saver {

namespace {

// The presentation panel hides this long after the last counted mouse move.
constexpr int32_t kPresPanelHideMs = 5000;

}  // namespace

void TSlideshow::DeactivateScrSaver(const TInputMessage& msg) {
  if (SuspendedFlag) return;
  if (FMode.Presentation && PresentationKey(msg)) return;
  const TExitRules rules{FSettings.ExitMouseMove, FSettings.ExitMouseButton, FSettings.ExitKeyboard,
                         FSettings.ExitESC, FMode.Presentation};
  const TPoint cursor = FPlatform.Windows->CursorPos();
  const TExitDecision d = DecideExit(msg, cursor, ReferencePoint, rules);
  if (d.ShowPresentationPanel) {
    ReferencePoint = cursor;
    ShowPresPanel();
    // Five seconds from this move: a timer already running is started again.
    PresPanelHideTimer.SetEnabled(false);
    PresPanelHideTimer.SetInterval(kPresPanelHideMs);
    PresPanelHideTimer.SetEnabled(true);
    FHost.SetCursorShown(true);
  }
  if (d.ShowCursor) FHost.SetCursorShown(true);
  if (d.PresentationClick) PresentationClick(cursor);
  if (d.UseF1Address) {
    const std::string& f1 = FPackage.Strings.Strings[kStringF1Address];
    if (!f1.empty()) ExitLink = f1;
  }
  if (d.SetWallpaper) {
    try {
      if (FHooks.SetCurrentImageAsWallpaper) FHooks.SetCurrentImageAsWallpaper();
      else SetCurrentImageAsWallpaper();
    } catch (const std::exception& error) {
      // Reported as the program reports any error it does not handle; the show goes on.
      FPlatform.Dialogs->MessageBox(error.what(), FPackage.Strings.Strings[kStringSaverName], TMessageIcon::Error);
    }
  }
  FinishScreenSaver(d.Exit);
}

void TSlideshow::FinishScreenSaver(bool exit) {
  if (exit && !FEngine.TransRunning) {
    Suspend();
    if (FHost.VerifyPassword && !FHost.VerifyPassword()) exit = false;
    Resume();
  }
  if (!exit) return;
  try {
    StopGif();
    StopVideo();
    if (FHooks.StopMedia) FHooks.StopMedia();
    if (!FEngine.TransRunning) {
      FPlatform.Windows->MainWindow().Close();
      return;
    }
  } catch (...) {
    // A failure here ends the call; the window is not closed by it.
    return;
  }
  // A transition runs: it stops where it stands, without its final copy, and its completion
  // (RestartTimer) finishes the saver.
  FEngine.TransAbort = true;
  FEngine.TransNoFinalCopy = true;
}

void TSlideshow::DisplayExitBanner() {
  if (ExitBannerShown) return;
  const TSCFixedSizeInfo& fixed = FPackage.Fixed;
  if (fixed.ExitBannerPackedSize <= 0 || !FPlatform.WorkFolder) return;
  ExitBannerShown = true;
  try {
    TBitmap32 picture =
        LoadPictureItem(FPackage, *FPlatform.WorkFolder, ExitBannerSource(FPackage), ExitBannerFileName(fixed));
    const std::string& link = FPackage.Strings.Strings[kStringExitBannerAddress];
    if (FPlatform.Dialogs->ShowExitBanner(picture, !link.empty()) && !link.empty())
      OpenPackageAddress(*FPlatform.Shell, link);
  } catch (...) {
    // The banner is optional content: its failures are silent.
  }
}

}  // namespace saver
