#pragma once
// The back end's own connection to the X server, for what SDL does not offer: the pointer
// position straight from the server, the size and place of foreign windows, copies of the root
// window, and an error handler that never ends the process.
//
// Implements:
//  [x] opening the display named by $DISPLAY, with a readable failure
//  [x] X errors counted instead of fatal (a host may destroy its window while we draw into it)
//  [x] pointer position in root coordinates
//  [x] geometry of a foreign window (size, origin on the root), and whether it exists
//  [x] copy of a rectangle of the root window into a TBitmap32 (desktop capture)
//  [x] whether a window manager runs (one that says so the standard way)
#include <cstdint>
#include <memory>
#include <string>

#include "draw/bitmap32.h"
#include "draw/types.h"

struct _XDisplay;

namespace saver {

class TX11Display {
 public:
  // Null when no display can be opened; `error` then says why.
  static std::unique_ptr<TX11Display> Open(std::string& error);
  ~TX11Display();
  TX11Display(const TX11Display&) = delete;
  TX11Display& operator=(const TX11Display&) = delete;

  _XDisplay* Handle() const { return FDisplay; }
  uint64_t Root() const;
  // The pointer in root coordinates.
  TPoint Pointer();
  // The window's rectangle: its origin on the root window and its size. False when `window` is
  // not a window (or no longer one).
  bool WindowRect(uint64_t window, TRect& rect);
  // Copies `rect` of the root window into `into` (sized to the rectangle); parts outside the
  // screen stay black. False when the server refuses the copy.
  bool CaptureRoot(const TRect& rect, TBitmap32& into);
  // Whether a window manager runs: one that names its check window on the root window
  // (_NET_SUPPORTING_WM_CHECK), as every current one does. Without one, nobody hands out the
  // keyboard focus.
  bool WindowManagerRunning();

 private:
  explicit TX11Display(_XDisplay* display) : FDisplay(display) {}
  _XDisplay* FDisplay;
};

// Replaces Xlib's default error handler, which ends the process, by one that counts errors. Called
// again after SDL has set up its video (SDL installs a handler of its own that ends the process).
void InstallXErrorHandler();
// When the connection to the X server is lost (the server ended, or the session did), Xlib ends
// the process once its handler returns: the handler runs `lastWords` first, then ends the process
// with status 0, as a close by the host ends it. Main thread only.
void OnDisplayLoss(void (*lastWords)());
// Errors seen so far, and the resource of the latest BadWindow or BadDrawable error.
uint64_t XErrorCount();
uint64_t XLastBadWindow();

}  // namespace saver
