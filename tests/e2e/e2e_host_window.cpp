// Kept apart from the GoogleTest code: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>

#include <stdexcept>

#include "e2e_support.h"

namespace saver::e2e {

// Creates, resizes and destroys a bare X window over a connection of its own, and asks the window
// manager to close a given window over a separate, short-lived one. Each change to the own window
// ends in XSync, so the server has processed it before the call returns.
THostWindow::THostWindow(const TXvfb& x, int32_t width, int32_t height) {
  Display* display = XOpenDisplay(x.Display().c_str());
  if (!display) throw std::runtime_error("cannot open " + x.Display());
  FDisplay = display;
  const int screen = DefaultScreen(display);
  FWindow = XCreateSimpleWindow(display, RootWindow(display, screen), 20, 20, unsigned(width), unsigned(height), 0,
                                BlackPixel(display, screen), WhitePixel(display, screen));
  XMapWindow(display, Window(FWindow));
  XSync(display, False);
}

THostWindow::~THostWindow() {
  // Needs the connection still open, so it comes before XCloseDisplay.
  Destroy();
  XCloseDisplay(static_cast<Display*>(FDisplay));
}

void THostWindow::Resize(int32_t width, int32_t height) {
  auto* display = static_cast<Display*>(FDisplay);
  XResizeWindow(display, Window(FWindow), unsigned(width), unsigned(height));
  XSync(display, False);
}

void AskWindowManagerToClose(const TXvfb& x, uint64_t window) {
  Display* display = XOpenDisplay(x.Display().c_str());
  if (!display) throw std::runtime_error("cannot open " + x.Display());
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(window);
  event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // a pager's request
  // Window managers select these masks on the root window, so the request reaches them and not the
  // window itself.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Closing flushes the queued event, so no XSync is needed.
  XCloseDisplay(display);
}

void THostWindow::Destroy() {
  if (!FWindow) return;
  auto* display = static_cast<Display*>(FDisplay);
  XDestroyWindow(display, Window(FWindow));
  XSync(display, False);
  // Zero makes a later call, such as the destructor's, return early.
  FWindow = 0;
}

}  // namespace saver::e2e
