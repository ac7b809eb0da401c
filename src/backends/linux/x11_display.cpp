// The back end's own X connection (what it implements: x11_display.h).
#include "backends/linux/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace saver {
namespace {

// Xlib calls the handler on whichever thread is reading from a connection, hence the atomics. The
// count is not reset; callers compare two readings of it.
std::atomic<uint64_t> gErrorCount{0};
std::atomic<uint64_t> gLastBadWindow{0};

// The resource id is kept only for window and drawable errors, so that an unrelated error does not
// overwrite the last bad window.
int CountXError(Display*, XErrorEvent* event) {
  gErrorCount.fetch_add(1, std::memory_order_relaxed);
  if (event->error_code == BadWindow || event->error_code == BadDrawable)
    gLastBadWindow.store(event->resourceid, std::memory_order_relaxed);
  return 0;
}

// Runs `request` and tells whether the server answered it without an error.
template <typename F>
bool Succeeds(Display* display, F&& request) {
  // X errors arrive asynchronously. The first sync gets errors of earlier requests counted before
  // the snapshot; the second waits until the server has handled this request, so its own errors
  // are in the count when the two are compared.
  XSync(display, False);
  const uint64_t before = gErrorCount.load();
  bool ok = request();
  XSync(display, False);
  return ok && gErrorCount.load() == before;
}

// The position of the mask's lowest set bit: 0xFF00 gives 8. The test for a zero mask keeps the
// loop from running forever.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a channel of any width to 0..255. With mask 0xF800 and pixel 0x8000 the value is 16 of
// 31, which gives 16 * 255 / 31 = 131; a full 31 gives 255. An empty mask would divide by zero, so
// it returns early.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const unsigned long value = (pixel & mask) >> ShiftOf(mask);
  const unsigned long max = mask >> ShiftOf(mask);
  return uint8_t(value * 255 / max);
}

void (*gLastWords)() = nullptr;

// _Exit skips atexit handlers and static destructors, which could otherwise call Xlib on the dead
// connection. Work that must still happen has to be done by gLastWords.
int DisplayLost(Display*) {
  std::fputs("saver: the display went away; the saver ends\n", stderr);
  if (gLastWords) gLastWords();
  std::_Exit(0);
}

}  // namespace

// The handler belongs to the whole process, so errors on other Xlib connections are counted too.
void InstallXErrorHandler() { XSetErrorHandler(CountXError); }

void OnDisplayLoss(void (*lastWords)()) {
  gLastWords = lastWords;
  XSetIOErrorHandler(DisplayLost);
}
uint64_t XErrorCount() { return gErrorCount.load(); }
uint64_t XLastBadWindow() { return gLastBadWindow.load(); }

std::unique_ptr<TX11Display> TX11Display::Open(std::string& error) {
  // XOpenDisplay(nullptr) reads the same variable itself; looking first lets an unset name and an
  // unreachable display give different messages.
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    error = "no display (DISPLAY is not set)";
    return nullptr;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = std::string("cannot open the display \"") + name + "\"";
    return nullptr;
  }
  InstallXErrorHandler();
  return std::unique_ptr<TX11Display>(new TX11Display(display));
}

TX11Display::~TX11Display() { XCloseDisplay(FDisplay); }

uint64_t TX11Display::Root() const { return DefaultRootWindow(FDisplay); }

TPoint TX11Display::Pointer() {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  XQueryPointer(FDisplay, DefaultRootWindow(FDisplay), &root, &child, &rootX, &rootY, &winX, &winY,
                &mask);
  return TPoint{rootX, rootY};
}

// `rect` is written only on success. The attributes give a position relative to the parent window,
// so the origin is translated to the root instead: an 800 x 600 window at 100, 50 becomes {100,
// 50, 900, 650}.
bool TX11Display::WindowRect(uint64_t window, TRect& rect) {
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  bool ok = Succeeds(FDisplay, [&] {
    if (!XGetWindowAttributes(FDisplay, Window(window), &attributes)) return false;
    Window child = 0;
    return XTranslateCoordinates(FDisplay, Window(window), DefaultRootWindow(FDisplay), 0, 0, &x, &y,
                                 &child) != 0;
  });
  if (!ok) return false;
  rect = TRect{x, y, x + attributes.width, y + attributes.height};
  return true;
}

bool TX11Display::WindowManagerRunning() {
  const Atom check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  // The check window names itself too: a property left behind by a window manager that has gone
  // names a window that no longer exists.
  const auto checkWindowOf = [&](Window window, Window& named) {
    return Succeeds(FDisplay, [&] {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const bool read = XGetWindowProperty(FDisplay, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                           &after, &data) == Success &&
                        type == XA_WINDOW && format == 32 && count == 1;
      // Xlib hands out format 32 data as an array of unsigned long, also where that type has 64
      // bits, so reading it as uint32_t would be wrong.
      if (read) named = Window(*reinterpret_cast<unsigned long*>(data));
      if (data) XFree(data);
      return read;
    });
  };
  Window wm = 0, self = 0;
  // The order matters: the root window names the check window, which is then asked for its own
  // name. If it is gone, the BadWindow error makes Succeeds return false.
  return checkWindowOf(DefaultRootWindow(FDisplay), wm) && wm != 0 && checkWindowOf(wm, self) && self == wm;
}

bool TX11Display::CaptureRoot(const TRect& rect, TBitmap32& into) {
  into.SetSize(rect.Width(), rect.Height());
  into.Clear(kBlack32);
  XWindowAttributes rootAttributes{};
  if (!XGetWindowAttributes(FDisplay, DefaultRootWindow(FDisplay), &rootAttributes)) return false;
  const TRect screen{0, 0, rootAttributes.width, rootAttributes.height};
  // The server refuses a copy that reaches beyond the root window, so only the part on the screen
  // is requested. A rectangle wholly outside counts as success and leaves the bitmap black.
  const TRect part = IntersectRect(rect, screen);
  if (part.Width() <= 0 || part.Height() <= 0) return true;
  XImage* image = nullptr;
  bool ok = Succeeds(FDisplay, [&] {
    image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), part.Left, part.Top,
                      unsigned(part.Width()), unsigned(part.Height()), AllPlanes, ZPixmap);
    return image != nullptr;
  });
  if (!ok) {
    if (image) XDestroyImage(image);
    return false;
  }
  // Where the copied part starts inside the bitmap: for a rectangle starting at -100 the part
  // starts at 0, so dx is 100.
  const int32_t dx = part.Left - rect.Left, dy = part.Top - rect.Top;
  // When the server's pixels already have the bitmap's channel layout, whole words are copied;
  // other layouts go through XGetPixel and the channel masks, pixel by pixel.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                      image->blue_mask == 0xFF;
  for (int32_t y = 0; y < part.Height(); ++y) {
    TColor32* out = into.ScanLine(dy + y) + dx;
    if (direct) {
      const auto* in = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
      // The fourth byte carries no colour in this layout, so alpha is forced to opaque.
      for (int32_t x = 0; x < part.Width(); ++x) out[x] = in[x] | 0xFF000000u;
    } else {
      for (int32_t x = 0; x < part.Width(); ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        out[x] = 0xFF000000u | uint32_t(Channel(pixel, image->red_mask)) << 16 |
                 uint32_t(Channel(pixel, image->green_mask)) << 8 |
                 uint32_t(Channel(pixel, image->blue_mask));
      }
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace saver
