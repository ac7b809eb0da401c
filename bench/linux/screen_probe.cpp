// Kept apart from the benchmark code: Xlib's macros (None, Bool, Status) are best left out of it.
#include "screen_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace saver::bench {

void* OpenBenchDisplay() {
  Display* display = nullptr;
  // Pauses 50 ms after each failed try, so a display that never answers costs about two seconds
  // (40 x 50 ms) before null is returned.
  for (int attempt = 0; attempt < 40 && !display; ++attempt) {
    display = XOpenDisplay(nullptr);
    if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return display;
}

std::unique_ptr<TScreenProbe> TScreenProbe::Open() {
  auto* display = static_cast<Display*>(OpenBenchDisplay());
  if (!display) return nullptr;
  std::unique_ptr<TScreenProbe> probe(new TScreenProbe());
  probe->FDisplay = display;
  probe->FWidth = DisplayWidth(display, DefaultScreen(display));
  probe->FHeight = DisplayHeight(display, DefaultScreen(display));
  return probe;
}

TScreenProbe::~TScreenProbe() {
  if (FDisplay) XCloseDisplay(static_cast<Display*>(FDisplay));
}

// Fetches a 1 x 1 image of the root window, a server round trip per call. The point must lie on
// the screen, or the server answers with a BadMatch error. A null image gives 0, the same value as
// black.
uint32_t TScreenProbe::Pixel(int32_t x, int32_t y) {
  auto* display = static_cast<Display*>(FDisplay);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return uint32_t(pixel & 0xFFFFFF);
}

}  // namespace saver::bench
