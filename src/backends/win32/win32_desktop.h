#pragma once
// Desktop services of the Windows back end: the monitors as the system lists them, and a copy of
// the screen from the desktop's device context.
#include "backends/win32/win32_windows.h"
#include "platform/desktop.h"

namespace saver {

class TWin32Desktop : public IDesktopServices {
 public:
  explicit TWin32Desktop(TWin32WindowServices& windows) : FWindows(windows) {}
  TRect ScreenRect() override { return FWindows.ScreenRect(); }
  std::vector<TRect> Monitors() override { return FWindows.Monitors(); }
  bool CaptureDesktop(const TRect& rect, TBitmap32& into) override;
  // "Screen Saver Wallpaper.bmp" in the folder "Lumivane" of the user's application data.
  std::string WallpaperFile() override;
  // The wallpaper values under HKCU\Control Panel\Desktop, then the system told to apply them.
  void ApplyWallpaper(const std::string& file, bool stretched) override;

 private:
  TWin32WindowServices& FWindows;
};

}  // namespace saver
