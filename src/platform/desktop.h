#pragma once
// Desktop services of the platform: the screen and its monitors, a copy of what the desktop
// shows, and the desktop's wallpaper. Only the main thread calls these.
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

class IDesktopServices {
 public:
  virtual ~IDesktopServices() = default;
  // The primary monitor's rectangle: the screen the full-screen saver covers.
  virtual TRect ScreenRect() = 0;
  // Every monitor, the primary one first.
  virtual std::vector<TRect> Monitors() = 0;
  // A copy of what the desktop shows (`rect` of the primary screen); false when not possible.
  virtual bool CaptureDesktop(const TRect& rect, TBitmap32& into) = 0;
  // Where the saver keeps the picture it makes the wallpaper: a Windows bitmap file, overwritten
  // each time.
  virtual std::string WallpaperFile() = 0;
  // Makes that file the desktop's wallpaper, stretched over the screen or centred; throws
  // std::runtime_error with the reason when the desktop cannot be told.
  virtual void ApplyWallpaper(const std::string& file, bool stretched) = 0;
};

}  // namespace saver
