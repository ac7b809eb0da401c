// Window services of the desktop back end (what they implement: sdl_windows.h).
#include "backends/linux/sdl_windows.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "text/windows1252.h"

namespace saver {
namespace {

constexpr uint32_t kFullScreenFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR;
constexpr uint32_t kPlainFormFlags =
    SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

void CopyToSurface(SDL_Surface* surface, const TBitmap32& from, const TRect& r) {
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const uint32_t format = surface->format->format;
  const int bytes = surface->format->BytesPerPixel;
  auto* base = static_cast<uint8_t*>(surface->pixels) + size_t(r.Top) * size_t(surface->pitch) +
               size_t(r.Left) * size_t(bytes);
  if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
    // The layout of TBitmap32 (B, G, R, A in memory): rows are copied as they are.
    const size_t rowBytes = size_t(r.Width()) * 4;
    for (int32_t y = 0; y < r.Height(); ++y)
      std::memcpy(base + size_t(y) * size_t(surface->pitch), from.ScanLine(r.Top + y) + r.Left, rowBytes);
  } else {
    SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888, from.ScanLine(r.Top) + r.Left,
                      from.Width() * 4, format, base, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

}  // namespace

// ---- TSdlWindow ----

TSdlWindow::TSdlWindow(TSdlWindowServices& services) : FServices(services) { FServices.Register(this); }

TSdlWindow::~TSdlWindow() {
  FinishClearing();
  Destroy();
  FServices.Unregister(this);
}

void TSdlWindow::SetSize(int32_t width, int32_t height) {
  FinishClearing();
  FBitmap.SetSize(width, height);
  SDL_Surface* image = ImageFor(width, height);
  if (!image) {
    // Memory of its own, whatever the window's image was lent before.
    if (CanvasInWindowImage()) FCanvas = TBitmap32();
    FCanvas.SetSize(width, height);
    return;
  }
  // The canvas draws into the window's image; SetSize clears it, on a second thread: the first
  // touch of its fresh pages is most of the cost, and nothing draws on the canvas before
  // Canvas() or a present waits for the thread.
  auto* pixels = static_cast<TColor32*>(image->pixels);
  FCanvas.UseExternalPixels(pixels, width, height);
  const size_t bytes = size_t(width) * size_t(height) * sizeof(TColor32);
  try {
    FClearing = std::thread([pixels, bytes] { std::memset(pixels, 0, bytes); });
  } catch (const std::system_error&) {
    std::memset(pixels, 0, bytes);
  }
}

SDL_Surface* TSdlWindow::WindowImage() {
  FinishClearing();
  int w = 0, h = 0;
  SDL_GetWindowSize(FWindow, &w, &h);
  if (CanvasInWindowImage() && (w != FCanvas.Width() || h != FCanvas.Height())) ReclaimCanvas();
  return SDL_GetWindowSurface(FWindow);
}

SDL_Surface* TSdlWindow::ImageFor(int32_t width, int32_t height) {
  if (!FWindow || FHostGone || width <= 0 || height <= 0) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSize(FWindow, &w, &h);
  if (w != width || h != height) return nullptr;
  SDL_Surface* image = WindowImage();
  if (!image || SDL_MUSTLOCK(image) || image->w != width || image->h != height ||
      size_t(image->pitch) != size_t(width) * sizeof(TColor32) ||
      (image->format->format != SDL_PIXELFORMAT_ARGB8888 && image->format->format != SDL_PIXELFORMAT_RGB888) ||
      reinterpret_cast<uintptr_t>(image->pixels) % 64 != 0)
    return nullptr;
  return image;
}

void TSdlWindow::LendCanvas(SDL_Surface* image) {
  auto* pixels = static_cast<TColor32*>(image->pixels);
  std::memcpy(pixels, FCanvas.Bits(), size_t(FCanvas.Width()) * size_t(FCanvas.Height()) * sizeof(TColor32));
  FCanvas.UseExternalPixels(pixels, FCanvas.Width(), FCanvas.Height());
}

void TSdlWindow::ReclaimCanvas() {
  FinishClearing();
  if (!CanvasInWindowImage()) return;
  TBitmap32 own = FCanvas;  // a copy has pixels of its own
  FCanvas = std::move(own);
}

void TSdlWindow::CanvasChanged(const TRect& rect) { Present(rect); }
void TSdlWindow::CanvasRectsChanged(std::span<const TRect> rects) { Present(rects); }

void TSdlWindow::Repaint() {
  FinishClearing();
  // At another size the canvas needs memory of its own; a present lends it the window's image
  // again if it fits.
  if (CanvasInWindowImage() && (FCanvas.Width() != FBitmap.Width() || FCanvas.Height() != FBitmap.Height()))
    FCanvas = TBitmap32();
  TMemorySurface::Repaint();
}

bool TSdlWindow::CreateOwn(const std::string& title, const TRect& bounds, uint32_t flags) {
  Destroy();
  FWindow = SDL_CreateWindow(title.c_str(), bounds.Left, bounds.Top, std::max(1, bounds.Width()),
                             std::max(1, bounds.Height()), flags | SDL_WINDOW_HIDDEN);
  if (!FWindow) return false;
  FForeign = false;
  FServices.WindowCreated(*this);
  return true;
}

bool TSdlWindow::AttachForeign(uint64_t window) {
  TRect rect;
  if (!FServices.Display().WindowRect(window, rect)) return false;
  Destroy();
  FWindow = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(window)));
  if (!FWindow) return false;
  FForeign = true;
  FHost = window;
  FHostGone = false;
  SDL_SysWMinfo info;
  if (X11Info(FWindow, info)) {
    // SDL selects no input on a window it did not create: ask for its size changes, its
    // destruction and its exposures. Pointer and keys stay with the host (a screen locker owns
    // them, and only one client may select button presses on a window).
    XSelectInput(info.info.x11.display, Window(window), StructureNotifyMask | ExposureMask);
    XFlush(info.info.x11.display);
  }
  FServices.WindowCreated(*this);
  return true;
}

void TSdlWindow::RefuseFocus() {
  FTakesFocus = false;
  SDL_SysWMinfo info;
  if (!FWindow || FForeign || !X11Info(FWindow, info)) return;
  // ICCCM's input hint: a window manager gives no focus to a window that declines it.
  XWMHints* hints = XGetWMHints(info.info.x11.display, info.info.x11.window);
  XWMHints none{};
  XWMHints& h = hints ? *hints : none;
  h.flags |= InputHint;
  h.input = False;
  XSetWMHints(info.info.x11.display, info.info.x11.window, &h);
  if (hints) XFree(hints);
  XFlush(info.info.x11.display);
}

void TSdlWindow::BelongTo(const TSdlWindow& owner) {
  SDL_SysWMinfo info, ownerInfo;
  if (!FWindow || FForeign || !owner.FWindow || !X11Info(FWindow, info) || !X11Info(owner.FWindow, ownerInfo)) return;
  XSetTransientForHint(info.info.x11.display, info.info.x11.window, ownerInfo.info.x11.window);
  XFlush(info.info.x11.display);
}

void TSdlWindow::Destroy() {
  if (!FWindow) return;
  // The window's image goes with it.
  ReclaimCanvas();
  SDL_DestroyWindow(FWindow);
  FWindow = nullptr;
  FShown = false;
}

void TSdlWindow::SetTitle(const std::string& utf8) {
  if (FWindow && !FForeign) SDL_SetWindowTitle(FWindow, utf8.c_str());
}

void TSdlWindow::Move(const TRect& bounds) {
  if (!FWindow || FForeign) return;
  // Setting a size waits up to 100 ms for the window manager to answer; a window already at its
  // place and size (as made at start-up) is left alone.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(FWindow, &x, &y);
  SDL_GetWindowSize(FWindow, &w, &h);
  const int width = std::max(1, bounds.Width()), height = std::max(1, bounds.Height());
  if (x != bounds.Left || y != bounds.Top) SDL_SetWindowPosition(FWindow, bounds.Left, bounds.Top);
  if (w != width || h != height) SDL_SetWindowSize(FWindow, width, height);
}

void TSdlWindow::Show() {
  if (!FWindow) return;
  FShown = true;
  if (!FForeign) {
    SDL_ShowWindow(FWindow);
    SDL_SysWMinfo info;
    // Raising through SDL also asks the window manager to activate the window.
    if (FTakesFocus) SDL_RaiseWindow(FWindow);
    else if (X11Info(FWindow, info)) XRaiseWindow(info.info.x11.display, info.info.x11.window);
    FServices.WindowShown(*this);
  }
  PresentAll();
}

void TSdlWindow::Hide() {
  if (!FWindow) return;
  const bool wasShown = FShown;
  FShown = false;
  // A host's window is not ours to unmap: we only stop drawing into it.
  if (FForeign) return;
  SDL_HideWindow(FWindow);
  if (wasShown) FServices.WindowHidden(*this);
}

void TSdlWindow::Minimize() {
  if (FWindow && !FForeign) SDL_MinimizeWindow(FWindow);
}

void TSdlWindow::PresentAll() { Present(FCanvas.BoundsRect()); }

void TSdlWindow::Present(std::span<const TRect> rects) {
  if (!FWindow || !FShown || FHostGone || FCanvas.Empty()) return;
  std::vector<SDL_Rect>& updates = FUpdates;
  updates.clear();
  const TRect bounds = FCanvas.BoundsRect();
  for (const TRect& r : rects) {
    const TRect rect = IntersectRect(r, bounds);
    if (!rect.IsEmpty()) updates.push_back(SDL_Rect{rect.Left, rect.Top, rect.Width(), rect.Height()});
  }
  if (updates.empty()) return;
  SDL_Surface* surface = WindowImage();
  if (!surface) return;
  if (surface->w == FCanvas.Width() && surface->h == FCanvas.Height()) {
    if (FCanvas.Bits() != surface->pixels) {
      // A window made or an image remade after the canvas was sized: the canvas moves into it
      // when it can, or is copied there.
      if (ImageFor(FCanvas.Width(), FCanvas.Height()) == surface) LendCanvas(surface);
      else
        for (const SDL_Rect& u : updates) CopyToSurface(surface, FCanvas, TRect{u.x, u.y, u.x + u.w, u.y + u.h});
    }
  } else {
    // The host changed its window's size after the frames were laid out: show them scaled.
    FScaled.SetSize(surface->w, surface->h);
    FScaled.DrawScaled(FScaled.BoundsRect(), FCanvas.BoundsRect(), FCanvas);
    CopyToSurface(surface, FScaled, FScaled.BoundsRect());
    updates.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
  }
  // SDL puts each rectangle with XShmPutImage and waits once for the server to take them before
  // it returns, so the next copy into the shared buffer never races the server's read.
  SDL_UpdateWindowSurfaceRects(FWindow, updates.data(), int(updates.size()));
  ++FPresents;
  if (FForeign && XLastBadWindow() == FHost) FServices.ReportHostGone(*this);
}

// ---- TSdlForm ----

TSdlForm::TSdlForm(TSdlWindowServices& services, const TRect& bounds) : FWindow(services), FBounds(bounds) {
  FWindow.CreateOwn("", bounds, kPlainFormFlags);
  // A plain form shows things beside the main window (the presentation's panel) and above it,
  // even where a window manager keeps a full-screen window above all others; keys stay with the
  // main window, where Escape ends the show.
  FWindow.RefuseFocus();
  FWindow.BelongTo(services.Main().Window());
}

void TSdlForm::SetCaption(const std::string& caption) { FWindow.SetTitle(DecodeWindows1252(caption)); }

void TSdlForm::SetBounds(const TRect& bounds) {
  FBounds = bounds;
  FWindow.Move(bounds);
}

// ---- TSdlMainWindow ----

TSdlMainWindow::TSdlMainWindow(TSdlWindowServices& services)
    : FServices(services), FWindow(services), FBounds(services.ScreenRect()) {}

void TSdlMainWindow::SetCaption(const std::string& caption) {
  FCaption = DecodeWindows1252(caption);
  FWindow.SetTitle(FCaption);
}

void TSdlMainWindow::SetBounds(const TRect& bounds) {
  if (FWindow.Foreign()) return;  // a host's window keeps its own geometry
  FBounds = bounds;
  FWindow.Move(bounds);
}

void TSdlMainWindow::Show() {
  if (HostsDialog()) {
    FDialogShown = true;
    DialogHost(true);
    return;
  }
  if (!FWindow.Exists()) {
    // Without its host's window an embedded saver has nowhere to draw (the loss was reported).
    if (FShape == TWindowShape::Minimized || FServices.Embedded()) return;
    FWindow.CreateOwn(FCaption, FBounds, 0);
  }
  FWindow.Show();
}

void TSdlMainWindow::ShapeFullScreen(bool maximize, bool borderless, bool onTop) {
  FShape = TWindowShape::FullScreen;
  if (FServices.Embedded()) {
    if (FWindow.AttachForeign(FServices.EmbedWindow())) FBounds = FServices.ScreenRect();
    else if (FServices.OnHostGone) FServices.OnHostGone();
    return;
  }
  if (maximize) FBounds = FServices.ScreenRect();
  uint32_t flags = kFullScreenFlags;
  if (borderless) flags |= SDL_WINDOW_BORDERLESS;
  // A maximised borderless window covers the task bar on Windows; a window manager
  // keeps its panels above anything but a full-screen window.
  // The window asks for that state itself, before it is mapped, as window managers expect: SDL's
  // own full-screen mode instead waits up to 100 ms at every show for a window manager's answer,
  // all of it before the first picture. A borderless window at the screen's rectangle is full
  // screen without any window manager.
  const bool fullScreen = maximize && borderless;
  if (onTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (!FWindow.CreateOwn(FCaption, FBounds, flags) || !fullScreen) return;
  SDL_SysWMinfo info;
  if (!X11Info(FWindow.Handle(), info)) return;
  Display* display = info.info.x11.display;
  std::vector<Atom> state = {XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)};
  if (onTop) state.push_back(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(state.data()), int(state.size()));
  XFlush(display);
}

bool TSdlMainWindow::ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) {
  if (parentHandle == 0 || !FWindow.AttachForeign(parentHandle)) {
    // Not re-parented: the form stays a window of its own, at the preview's size.
    FBounds = CentredRect(FServices.ScreenRect(), width, height);
    return false;
  }
  // The picture is laid out for the host's size; later size changes scale it (Present).
  int w = 0, h = 0;
  SDL_GetWindowSize(FWindow.Handle(), &w, &h);
  FBounds = TRect{0, 0, w, h};
  FShape = TWindowShape::Preview;
  return true;
}

void TSdlMainWindow::ShapeDialog(int32_t width, int32_t height) {
  FShape = TWindowShape::ConfigDialog;
  FBounds = CentredRect(FServices.ScreenRect(), width, height);
  if (!HostsDialog()) FWindow.CreateOwn(FCaption, FBounds, 0);
}

void TSdlMainWindow::Hide() {
  if (HostsDialog()) {
    FDialogShown = false;
    DialogHost(false);
    return;
  }
  FWindow.Hide();
}

bool TSdlMainWindow::Visible() const { return HostsDialog() ? FDialogShown : FWindow.Shown(); }

void TSdlMainWindow::Minimize() {
  FShape = TWindowShape::Minimized;
  FWindow.Minimize();
}

void TSdlMainWindow::Close() {
  if (FClosing) return;
  FClosing = true;
  Hide();
  RunCloseHandlerOnce();
  FClosing = false;
}

// ---- TSdlWindowServices ----

TSdlWindowServices::TSdlWindowServices(TX11Display& display, TSdlEvents& events, const THostRequest& host)
    : FDisplay(display), FEvents(events), FHostKind(host.Kind), FMain(*this) {
  if (FHostKind == THostKind::Root) FEmbedWindow = FDisplay.Root();
  if (FHostKind == THostKind::Window) FEmbedWindow = host.Window;
  if (Embedded() && !FDisplay.WindowRect(FEmbedWindow, FEmbedRect)) FEmbedRect = TRect{0, 0, 1, 1};
  // Main window bounds were taken before the embedding rectangle was known.
  FMain.SetBounds(ScreenRect());
  FEvents.SetSink(this);
}

TSdlWindowServices::~TSdlWindowServices() { FEvents.SetSink(nullptr); }

TRect TSdlWindowServices::ScreenRect() {
  if (Embedded()) return TRect{0, 0, FEmbedRect.Width(), FEmbedRect.Height()};
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return TRect{0, 0, 640, 480};
  return TRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

std::vector<TRect> TSdlWindowServices::Monitors() {
  if (Embedded()) return {ScreenRect()};
  std::vector<TRect> monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0)
      monitors.push_back(TRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
  }
  if (monitors.empty()) monitors.push_back(ScreenRect());
  return monitors;
}

void TSdlWindowServices::ShowCursor(bool show) {
  FCursorCount += show ? 1 : -1;
  ApplyCursor();
}

void TSdlWindowServices::ApplyCursor() {
  // Over a host's window the cursor is the host's business.
  if (!InputWanted()) return;
  SDL_ShowCursor(FCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void TSdlWindowServices::SetScreenSaverRunning(bool running) {
  if (Embedded()) return;  // the locker that runs us is the session's screen saver
  if (running) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

std::unique_ptr<IForm> TSdlWindowServices::CreateForm(const TRect& bounds) {
  return std::make_unique<TSdlForm>(*this, bounds);
}

bool TSdlWindowServices::InputWanted() { return !FMain.Window().Foreign(); }

void TSdlWindowServices::Register(TSdlWindow* window) { FWindows.push_back(window); }

void TSdlWindowServices::Unregister(TSdlWindow* window) {
  FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), window), FWindows.end());
}

void TSdlWindowServices::WindowCreated(TSdlWindow& window) {
  SDL_SysWMinfo info;
  if (X11Info(window.Handle(), info)) FEvents.SetDisplay(info.info.x11.display);
  ApplyCursor();
}

void TSdlWindowServices::WindowShown(TSdlWindow& window) {
  // SDL gives a window it shows the focus itself when no window manager runs; one that refuses
  // it passes it back at once.
  if (&window == &FMain.Window() || !window.TakesFocus()) FocusMainWithoutWindowManager();
}

void TSdlWindowServices::WindowHidden(TSdlWindow& window) {
  if (&window != &FMain.Window()) FocusMainWithoutWindowManager();
}

void TSdlWindowServices::FocusMainWithoutWindowManager() {
  TSdlWindow& main = FMain.Window();
  SDL_SysWMinfo info;
  if (!main.Exists() || !main.Shown() || main.Foreign() || !X11Info(main.Handle(), info)) return;
  if (FDisplay.WindowManagerRunning()) return;
  // On SDL's own connection, so that it comes after SDL's requests for the window just shown.
  XSetInputFocus(info.info.x11.display, info.info.x11.window, RevertToPointerRoot, CurrentTime);
  XFlush(info.info.x11.display);
}

void TSdlWindowServices::ReportHostGone(TSdlWindow& window) {
  if (window.IsHostGone()) return;
  window.HostGone();
  if (OnHostGone) OnHostGone();
}

void TSdlWindowServices::HandleWindowEvent(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) {
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != DestroyNotify) return;
    const uint64_t destroyed = msg->msg.x11.event.xdestroywindow.window;
    for (TSdlWindow* window : std::vector<TSdlWindow*>(FWindows))
      if (window->Foreign() && window->HostWindow() == destroyed) ReportHostGone(*window);
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  TSdlWindow* target = nullptr;
  for (TSdlWindow* window : FWindows)
    if (window->Exists() && window->Id() == event.window.windowID) target = window;
  if (!target) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      target->PresentAll();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // The window manager's close: the main form closes as the system's close would close it;
      // the second monitor's form has no close of its own.
      if (target == &FMain.Window()) FMain.Close();
      break;
    default:
      break;
  }
}

}  // namespace saver
