/*
 * Counts the drawing requests that change the root window and the pixels they cover. Open asks the
 * server for damage reports and starts a thread running Watch, which adds each report to atomic
 * totals that other threads may read meanwhile. The destructor joins that thread before closing
 * the connection it uses.
 */
#include "damage_counter.h"
#include "screen_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

namespace saver::bench {

std::unique_ptr<TDamageCounter> TDamageCounter::Open() {
  auto* display = static_cast<Display*>(OpenBenchDisplay());
  if (!display) return nullptr;
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
    XCloseDisplay(display);
    return nullptr;
  }
  std::unique_ptr<TDamageCounter> counter(new TDamageCounter());
  counter->FDisplay = display;
  counter->FEventBase = eventBase;
  counter->FWidth = DisplayWidth(display, DefaultScreen(display));
  counter->FHeight = DisplayHeight(display, DefaultScreen(display));
  // One report per rectangle of every request, as it happens: nothing is merged.
  XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  // Waits until the server has handled the damage request, so drawing after Open returns is
  // counted.
  XSync(display, False);
  counter->FWatcher = std::thread([c = counter.get()] { c->Watch(); });
  return counter;
}

TDamageCounter::~TDamageCounter() {
  FStop = true;
  if (FWatcher.joinable()) FWatcher.join();
  if (FDisplay) XCloseDisplay(static_cast<Display*>(FDisplay));
}

void TDamageCounter::Watch() {
  auto* display = static_cast<Display*>(FDisplay);
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  while (!FStop) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != FEventBase + XDamageNotify) continue;
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      FPixels += uint64_t(damage.area.width) * uint64_t(damage.area.height);
      // The last rectangle of a request closes it.
      if (!damage.more) ++FRequests;
    }
    // Reached only once Xlib's own queue is empty, since poll sees just the socket; the 20 ms
    // limit lets FStop be noticed on an idle screen.
    poll(&fd, 1, 20);
  }
}

}  // namespace saver::bench
