#pragma once
// Window services of the desktop back end: SDL2 windows over X11 with a 32-bit back buffer.
//
// Implements:
//  [x] picture surfaces with both layers (retained bitmap, canvas); each canvas change is presented
//      at once, only the changed rectangle, after the copy is complete (no half-drawn frame)
//  [x] the canvas drawn straight into SDL's image of the window (the memory it shares with the
//      server) where their layouts agree: a present copies nothing of ours, the server's copy is
//      the frame's only one; the image is faulted in and cleared on a second thread meanwhile
//  [x] main form: full screen on the primary monitor (borderless, on top, no task-bar entry),
//      hidden until shown so a desktop capture taken at start-up sees the desktop
//  [x] main form embedded in a screen locker's window or the root window (XScreenSaver), at that
//      window's size; the locker owns input and the cursor there
//  [x] preview drawn into a foreign window, scaled to it and following its size; the host's
//      destruction is reported (OnHostGone)
//  [x] configuration shape (a plain centred window of the panel's size), minimised shape
//  [x] plain borderless forms (the second monitor, the presentation's panel), which never take the
//      keyboard focus and stay above the main window
//  [x] keyboard focus on the main window where no window manager gives it: when it is shown and
//      after another window of ours is shown without taking it, or hidden
//  [x] cursor position from the server, cursor show count (visible while >= 0)
//  [x] "screen saver running": the session's own screen saver is held off while we run
//  [ ] enabling a foreign window by title: the display settings dialog it serves exists only on
//      Windows, so no window is ever found
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "backends/linux/host_request.h"
#include "backends/linux/sdl_events.h"
#include "backends/linux/x11_display.h"
#include "platform/window.h"

namespace saver {

class TSdlWindowServices;

// One SDL window and the surface it shows.
// Its two layers are TMemorySurface's; a changed part of the canvas is presented at once.
class TSdlWindow : public TMemorySurface {
 public:
  explicit TSdlWindow(TSdlWindowServices& services);
  ~TSdlWindow() override;
  TSdlWindow(const TSdlWindow&) = delete;
  TSdlWindow& operator=(const TSdlWindow&) = delete;

  TBitmap32& Canvas() override {
    FinishClearing();
    return FCanvas;
  }
  void SetSize(int32_t width, int32_t height) override;
  void Repaint() override;
  void CanvasChanged(const TRect& rect) override;
  void CanvasRectsChanged(std::span<const TRect> rects) override;

  // A window of our own (created hidden). False when SDL refuses.
  bool CreateOwn(const std::string& title, const TRect& bounds, uint32_t flags);
  // From now on the window never takes the keyboard focus: window managers are told so, and
  // showing it neither activates it nor leaves the focus with it.
  void RefuseFocus();
  bool TakesFocus() const { return FTakesFocus; }
  // Window managers keep the window above `owner` (ICCCM's transient-for), in its layer: above
  // a full-screen owner too.
  void BelongTo(const TSdlWindow& owner);
  // Draws into another client's window (or the root window) from now on. False when it is not
  // a window we can draw into.
  bool AttachForeign(uint64_t window);
  void Destroy();
  bool Exists() const { return FWindow != nullptr; }
  bool Foreign() const { return FForeign; }
  uint64_t HostWindow() const { return FHost; }
  uint32_t Id() const { return FWindow ? SDL_GetWindowID(FWindow) : 0; }
  SDL_Window* Handle() const { return FWindow; }

  void SetTitle(const std::string& utf8);
  void Move(const TRect& bounds);
  void Show();
  void Hide();
  bool Shown() const { return FShown; }
  void Minimize();

  // The whole canvas again (expose, resize, show).
  void PresentAll();
  // The host destroyed its window: nothing is drawn into it any more.
  void HostGone() { FHostGone = true; }
  bool IsHostGone() const { return FHostGone; }
  // How often a present reached the window, for tests and measurements.
  uint64_t Presents() const { return FPresents; }
  // The canvas's pixels are the window's image (a present copies nothing of ours).
  bool CanvasInWindowImage() const { return FCanvas.HasExternalPixels(); }

 private:
  void Present(const TRect& rect) { Present(std::span<const TRect>(&rect, 1)); }
  // Puts the rectangles on the screen in one exchange with the server.
  void Present(std::span<const TRect> rects);
  // SDL's image of the window, made anew by SDL after a size change; a canvas drawing into the
  // image it replaces takes its pixels back first.
  SDL_Surface* WindowImage();
  // The window's image when the canvas (width x height) can draw into it: the same size and
  // rows, B, G, R, X bytes, aligned like pixel memory.
  SDL_Surface* ImageFor(int32_t width, int32_t height);
  // The canvas draws into `image` from now on, its pixels copied there.
  void LendCanvas(SDL_Surface* image);
  // The canvas has memory of its own again, its pixels copied there.
  void ReclaimCanvas();
  // Waits for the second thread that clears a newly lent image.
  void FinishClearing() {
    if (FClearing.joinable()) FClearing.join();
  }
  TSdlWindowServices& FServices;
  SDL_Window* FWindow = nullptr;
  bool FForeign = false;
  bool FTakesFocus = true;
  uint64_t FHost = 0;
  bool FShown = false;
  bool FHostGone = false;
  uint64_t FPresents = 0;
  TBitmap32 FScaled;  // the canvas at the window's size when a host resized its window
  std::vector<SDL_Rect> FUpdates;  // the rectangles of a present, kept for the next one
  // Clears the window's image just lent to the canvas (which faults its pages in) while the main
  // thread goes on, say decoding the first picture; joined before the canvas is used or the
  // image can go.
  std::thread FClearing;
};

// A plain borderless form (the second monitor's).
class TSdlForm : public IForm {
 public:
  TSdlForm(TSdlWindowServices& services, const TRect& bounds);
  void SetCaption(const std::string& caption) override;
  void SetColor(TColor32 color) override { FColor = color; }
  void SetBounds(const TRect& bounds) override;
  TRect Bounds() const override { return FBounds; }
  void Show() override { FWindow.Show(); }
  void Hide() override { FWindow.Hide(); }
  bool Visible() const override { return FWindow.Shown(); }
  ISurface& Surface() override { return FWindow; }
  TSdlWindow& Window() { return FWindow; }

 private:
  TSdlWindow FWindow;
  TRect FBounds;
  TColor32 FColor = kBlack32;
};

class TSdlMainWindow : public IMainWindow {
 public:
  explicit TSdlMainWindow(TSdlWindowServices& services);
  void SetCaption(const std::string& caption) override;
  void SetColor(TColor32 color) override { FColor = color; }
  void SetBounds(const TRect& bounds) override;
  TRect Bounds() const override { return FBounds; }
  void Show() override;
  void Hide() override;
  bool Visible() const override;
  ISurface& Surface() override { return FWindow; }

  void ShapeFullScreen(bool maximize, bool borderless, bool onTop) override;
  bool ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) override;
  void ShapeDialog(int32_t width, int32_t height) override;
  void Minimize() override;
  TWindowShape Shape() const override { return FShape; }
  void Close() override;

  TSdlWindow& Window() { return FWindow; }
  // Where the configuration shape lives when a toolkit's dialog is the panel: the main window
  // then makes no window of its own in that shape and shows or hides through this.
  std::function<void(bool shown)> DialogHost;

 private:
  bool HostsDialog() const { return FShape == TWindowShape::ConfigDialog && bool(DialogHost); }
  bool FDialogShown = false;
  TSdlWindowServices& FServices;
  TSdlWindow FWindow;
  TWindowShape FShape = TWindowShape::Normal;
  TRect FBounds;
  std::string FCaption;
  TColor32 FColor = kBlack32;
  bool FClosing = false;
};

class TSdlWindowServices : public IWindowServices, public ISdlEventSink {
 public:
  // SDL's video must be up. `host`: the screen locker's window the full-screen saver runs in, if
  // any (its size is taken now; an unusable host is an error the caller has reported already).
  TSdlWindowServices(TX11Display& display, TSdlEvents& events, const THostRequest& host);
  ~TSdlWindowServices() override;

  // The screen the main window covers: the primary monitor, or the locker's window.
  TRect ScreenRect();
  std::vector<TRect> Monitors();
  // Where the screen lies on the root window.
  TRect ScreenOnRoot() { return Embedded() ? FEmbedRect : ScreenRect(); }
  TPoint CursorPos() override { return FDisplay.Pointer(); }
  void ShowCursor(bool show) override;
  void SetScreenSaverRunning(bool running) override;
  IMainWindow& MainWindow() override { return FMain; }
  std::unique_ptr<IForm> CreateForm(const TRect& bounds) override;
  bool EnableWindowTitled(const std::string& title, bool enable) override { return false; }

  // ISdlEventSink
  void HandleWindowEvent(const SDL_Event& event) override;
  bool InputWanted() override;

  // The full-screen saver runs inside a screen locker's window.
  bool Embedded() const { return FHostKind != THostKind::None; }
  uint64_t EmbedWindow() const { return FEmbedWindow; }
  // Called (main thread) when a host window we draw into is destroyed.
  std::function<void()> OnHostGone;

  TX11Display& Display() { return FDisplay; }
  TSdlMainWindow& Main() { return FMain; }
  int CursorShowCount() const { return FCursorCount; }

  // Bookkeeping of TSdlWindow.
  void Register(TSdlWindow* window);
  void Unregister(TSdlWindow* window);
  void WindowCreated(TSdlWindow& window);
  void WindowShown(TSdlWindow& window);
  void WindowHidden(TSdlWindow& window);
  void ReportHostGone(TSdlWindow& window);

 private:
  void ApplyCursor();
  // Where no window manager hands out the keyboard focus, the main window takes it (a window that
  // took it and was then hidden leaves it with nobody: keys would go nowhere).
  void FocusMainWithoutWindowManager();
  TX11Display& FDisplay;
  TSdlEvents& FEvents;
  THostKind FHostKind = THostKind::None;
  uint64_t FEmbedWindow = 0;
  TRect FEmbedRect;  // the embedding window on the root window
  int FCursorCount = 0;
  std::vector<TSdlWindow*> FWindows;
  TSdlMainWindow FMain;
};

}  // namespace saver
