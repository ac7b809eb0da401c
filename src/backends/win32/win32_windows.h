#pragma once
// Window services of the Windows back end: Win32 windows showing 32-bit device-independent
// bitmaps through GDI.
//
// Implements:
//  [x] picture surfaces with both layers (retained bitmap, canvas), each a top-down 32-bit DIB
//      in memory; a canvas change is presented at once, only the changed rectangle, straight
//      from the canvas's memory (no copy into a bitmap of the device); WM_PAINT repaints from it
//  [x] the application's hidden owner window (WS_EX_TOOLWINDOW): the saver's windows are owned
//      by it, so the program has no task-bar button
//  [x] main form: full screen on the primary monitor (popup without border, topmost, as asked),
//      hidden until shown so a desktop capture taken at start-up sees the desktop
//  [x] the system command SC_SCREENSAVE answered by the form's OnSystemCommand (swallowed while
//      the full-screen saver runs); the window's close runs OnClose once
//  [x] preview: a disabled child of the host's window (input goes to the host), sized to the
//      host's client area and following it; the picture is scaled when the host resizes after
//      it was laid out; the host's destruction is reported (OnHostGone)
//  [x] configuration shape (a dialog-framed window whose client area is the panel's size,
//      centred, clipping the panel's controls out of its own painting; the panel may give it its
//      final size), minimised shape
//  [x] a say on the window's messages for what it hosts (the configuration panel)
//  [x] plain borderless topmost forms (the second monitor, the presentation's panel), never
//      activated, so that they stay above the full-screen form that clicks keep active
//  [x] cursor position, the system cursor's show count, SPI_SETSCREENSAVERRUNNING
//  [x] a foreign top-level window enabled or disabled by its exact title
//  [x] child windows of the saver made elsewhere (the video panel) counted as its own, with every
//      window inside them
#include "backends/win32/windows_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backends/win32/win32_events.h"
#include "platform/window.h"

namespace saver {

class TWin32WindowServices;

// One window and the surface it shows.
// Its two layers are TMemorySurface's; a changed part of the canvas is presented at once.
class TWin32Window : public TMemorySurface {
 public:
  explicit TWin32Window(TWin32WindowServices& services);
  ~TWin32Window() override;
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  void CanvasChanged(const TRect& rect) override;
  void CanvasRectsChanged(std::span<const TRect> rects) override;

  // Creates the window (hidden). `parent` is the owner of a popup or the parent of a child.
  bool Create(const std::wstring& title, const TRect& bounds, DWORD style, DWORD exStyle, HWND parent);
  void Destroy();
  HWND Handle() const { return FHwnd; }
  bool Exists() const { return FHwnd != nullptr; }
  bool IsChild() const { return FChild; }
  bool Shown() const { return FShown; }
  void Show(bool activate);
  void Hide();
  void SetTitle(const std::wstring& title);
  void Move(const TRect& bounds);
  void SetColor(TColor32 color) { FColor = color; }

  // The whole canvas again.
  void PresentAll();
  // The window procedure's part: true when the message was handled (`result` is then its answer).
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // How often a present reached the window, for tests and measurements.
  uint64_t Presents() const { return FPresents; }
  // Runs first for every message of the window (what it hosts wants some of them): true when it
  // handled the message, `result` being its answer.
  std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)> OnMessage;

 private:
  void Present(const TRect& rect) { Present(std::span<const TRect>(&rect, 1)); }
  // Draws the rectangles through one device context.
  void Present(std::span<const TRect> rects);
  void Paint(HDC dc, const RECT& area);
  void FollowHost();

  TWin32WindowServices& FServices;
  HWND FHwnd = nullptr;
  bool FChild = false;
  bool FShown = false;
  bool FDestroying = false;
  TColor32 FColor = kBlack32;
  uint64_t FPresents = 0;
};

// A plain borderless form (the second monitor's).
class TWin32Form : public IForm {
 public:
  TWin32Form(TWin32WindowServices& services, const TRect& bounds);
  void SetCaption(const std::string& caption) override;
  void SetColor(TColor32 color) override { FWindow.SetColor(color); }
  void SetBounds(const TRect& bounds) override;
  TRect Bounds() const override { return FBounds; }
  void Show() override { FWindow.Show(false); }
  void Hide() override { FWindow.Hide(); }
  bool Visible() const override { return FWindow.Shown(); }
  ISurface& Surface() override { return FWindow; }
  TWin32Window& Window() { return FWindow; }

 private:
  TWin32Window FWindow;
  TRect FBounds;
};

class TWin32MainWindow : public IMainWindow {
 public:
  explicit TWin32MainWindow(TWin32WindowServices& services);
  void SetCaption(const std::string& caption) override;
  void SetColor(TColor32 color) override { FWindow.SetColor(color); }
  void SetBounds(const TRect& bounds) override;
  TRect Bounds() const override { return FBounds; }
  void Show() override;
  void Hide() override { FWindow.Hide(); }
  bool Visible() const override { return FWindow.Shown(); }
  ISurface& Surface() override { return FWindow; }

  void ShapeFullScreen(bool maximize, bool borderless, bool onTop) override;
  bool ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) override;
  void ShapeDialog(int32_t width, int32_t height) override;
  // The configuration shape's client area once its panel knows its size, centred again.
  void SetDialogClientSize(int32_t width, int32_t height);
  void Minimize() override;
  TWindowShape Shape() const override { return FShape; }
  void Close() override;

  TWin32Window& Window() { return FWindow; }

 private:
  TWin32WindowServices& FServices;
  TWin32Window FWindow;
  TWindowShape FShape = TWindowShape::Normal;
  TRect FBounds;
  std::wstring FCaption;
  bool FClosing = false;
};

class TWin32WindowServices : public IWindowServices {
 public:
  explicit TWin32WindowServices(TWin32Events& events);
  ~TWin32WindowServices() override;

  TRect ScreenRect();
  std::vector<TRect> Monitors();
  TPoint CursorPos() override;
  void ShowCursor(bool show) override;
  void SetScreenSaverRunning(bool running) override;
  IMainWindow& MainWindow() override { return FMain; }
  std::unique_ptr<IForm> CreateForm(const TRect& bounds) override;
  bool EnableWindowTitled(const std::string& title, bool enable) override;

  // The application's owner window: owner of every top-level window of the saver.
  HWND Owner() const { return FOwner; }
  void SetApplicationTitle(const std::string& title);
  TWin32MainWindow& Main() { return FMain; }
  int CursorShowCount() const { return FCursorCount; }
  // Called (main thread) when the host window of the preview is destroyed.
  std::function<void()> OnHostGone;

  // Bookkeeping of TWin32Window.
  void Register(TWin32Window* window);
  void Unregister(TWin32Window* window);
  bool IsOwnWindow(HWND hwnd) const;
  // A window of the saver that is no TWin32Window (the media players' display panel): it and
  // the windows inside it are own windows until removed.
  void AddOwnChild(HWND hwnd);
  void RemoveOwnChild(HWND hwnd);
  void WindowClosing(TWin32Window& window);
  void HostGone(TWin32Window& window);
  void SystemCommand(TWin32Window& window, WPARAM command, bool& swallowed);

 private:
  TWin32Events& FEvents;
  HWND FOwner = nullptr;
  int FCursorCount = 0;
  std::vector<TWin32Window*> FWindows;
  std::vector<HWND> FOwnChildren;
  TWin32MainWindow FMain;
};

}  // namespace saver
