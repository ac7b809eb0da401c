#pragma once
// Desktop services of the desktop back end.
//
// Implements:
//  [x] screen rectangle and monitor list (SDL's display 0 is the primary monitor); inside a screen
//      locker's window, that window is the one screen
//  [x] desktop capture from the X root window
#include "backends/linux/sdl_windows.h"
#include "backends/linux/x11_display.h"
#include "platform/desktop.h"

namespace saver {

class TLinuxDesktop : public IDesktopServices {
 public:
  TLinuxDesktop(TX11Display& display, TSdlWindowServices& windows)
      : FDisplay(display), FWindows(windows) {}
  TRect ScreenRect() override { return FWindows.ScreenRect(); }
  std::vector<TRect> Monitors() override { return FWindows.Monitors(); }
  bool CaptureDesktop(const TRect& rect, TBitmap32& into) override;
  // Under the user's data folder ($XDG_DATA_HOME, or ~/.local/share).
  std::string WallpaperFile() override;
  void ApplyWallpaper(const std::string& file, bool stretched) override;

 private:
  TX11Display& FDisplay;
  TSdlWindowServices& FWindows;
};

}  // namespace saver
