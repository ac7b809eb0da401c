// Exit conditions and shutdown: the application-wide message hook, the finish of the saver with
// its password check and its deferral during a transition, and the exit banner.
#include <cstdlib>

#include "app/ss_window.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "transitions/trans_thread.h"

namespace saver {

void TSSWindow::DeactivateScrSaver(const TInputMessage& msg) {
  if (SuspendedFlag) return;
  const TSettings& s = State.Settings;
  bool exit = false;
  if (msg.Msg == WM_MOUSEMOVE) {
    // The system's cursor position, not the message's own coordinates.
    TPoint cursor = FPlatform.Windows->CursorPos();
    bool moved = std::abs(int64_t(cursor.X) - ReferencePoint.X) > 5 ||
                 std::abs(int64_t(cursor.Y) - ReferencePoint.Y) > 5;
    if (State.PresentationMode && moved) {
      ReferencePoint = cursor;
      if (Hooks.ShowPresentationPanel) Hooks.ShowPresentationPanel();
      PresPanelHideTimer.SetInterval(5000);
      PresPanelHideTimer.SetEnabled(true);
      SetCursorShown(true);
    }
    if (!s.ExitMouseMove && moved) {
      SetCursorShown(true);
      exit = false;
    } else {
      exit = moved;
    }
  } else {
    if (State.PresentationMode && msg.Msg == WM_LBUTTONDOWN && Hooks.PresentationClick)
      Hooks.PresentationClick(FPlatform.Windows->CursorPos());
    const bool key = msg.Msg == WM_KEYDOWN || msg.Msg == WM_KEYUP || msg.Msg == WM_SYSKEYDOWN ||
                     msg.Msg == WM_SYSKEYUP;
    const bool button = msg.Msg == WM_ACTIVATE || msg.Msg == WM_ACTIVATEAPP ||
                        msg.Msg == WM_NCACTIVATE || msg.Msg == WM_LBUTTONDOWN ||
                        msg.Msg == WM_RBUTTONDOWN || msg.Msg == WM_MBUTTONDOWN;
    exit = (key && s.ExitKeyboard) || (button && s.ExitMouseButton) ||
           (s.ExitESC && msg.Msg == WM_KEYDOWN && msg.WParam == VK_ESCAPE);
  }
  if (exit && msg.Msg == WM_KEYDOWN && msg.WParam == VK_F1) {
    const std::string& f1 = State.Package.Strings.Strings[kStringF1Address];
    if (!f1.empty()) ExitLink = f1;
  }
  if (exit && msg.Msg == WM_KEYDOWN && msg.WParam == VK_F2) {
    exit = false;
    if (Hooks.SetCurrentImageAsWallpaper) Hooks.SetCurrentImageAsWallpaper();
  }
  FinishScreenSaver(exit);
}

void TSSWindow::FinishScreenSaver(bool exit) {
  if (exit && !TransRunning) {
    Suspend();
    if (FScreenSaver && !FScreenSaver->VerifyPassword()) exit = false;
    Resume();
  }
  if (!exit) return;
  try {
    StopGif();
    if (Hooks.StopMedia) Hooks.StopMedia();
    if (!TransRunning) {
      FPlatform.Windows->MainWindow().Close();
      return;
    }
  } catch (...) {
    // A failure here ends the call; the window is not closed by it.
    return;
  }
  // A transition runs: it stops where it stands, without its final copy, and its completion
  // (RestartTimer) finishes the saver.
  TransAbort = true;
  TransNoFinalCopy = true;
}

void TSSWindow::DisplayExitBanner() {
  if (ExitBannerShown) return;
  const TSCFixedSizeInfo& fixed = State.Package.Fixed;
  if (fixed.ExitBannerPackedSize <= 0 || !FPlatform.WorkFolder) return;
  ExitBannerShown = true;
  try {
    std::string path = GetWorkFolder(*FPlatform.WorkFolder) + ExitBannerFileName(fixed);
    ExtractItem(State.Package, ExitBannerSource(State.Package), path);
    TBitmap32 picture = LoadPicture(path);
    const std::string& link = State.Package.Strings.Strings[kStringExitBannerAddress];
    if (FPlatform.Dialogs->ShowExitBanner(picture, !link.empty()) && !link.empty())
      FPlatform.Shell->OpenAddress(link);
  } catch (...) {
    // The banner is optional content: its failures are silent.
  }
}

}  // namespace saver
