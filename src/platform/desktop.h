#pragma once
// Desktop services of the platform: the screen and its monitors, and a copy of what the desktop
// shows. Only the main thread calls these.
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
};

}  // namespace saver
