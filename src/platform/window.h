#pragma once
// Window services of the platform: the main form and its picture surface, the second monitor's
// form, the cursor, foreign windows. Only the main thread calls these.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

// A picture surface with the two layers of an image control: the retained bitmap, from
// which a repaint draws, and the canvas, which is what the window shows now.
class ISurface {
 public:
  virtual ~ISurface() = default;
  virtual TBitmap32& Bitmap() = 0;
  virtual TBitmap32& Canvas() = 0;
  // Sizes the retained bitmap (and the canvas with it).
  virtual void SetSize(int32_t width, int32_t height) = 0;
  // The canvas changed inside `rect`: show it.
  virtual void CanvasChanged(const TRect& rect) = 0;
  // The canvas changed inside each of `rects`: show them all. A back end that can put several
  // rectangles on the screen in one exchange with its display does so here.
  virtual void CanvasRectsChanged(std::span<const TRect> rects) {
    for (const TRect& rect : rects) CanvasChanged(rect);
  }
  // Draws the retained bitmap onto the canvas and shows it.
  virtual void Repaint() = 0;
};

// A surface whose two layers are bitmaps in memory, sized together; a back end says only how a
// changed part of the canvas reaches the screen.
class TMemorySurface : public ISurface {
 public:
  TBitmap32& Bitmap() override { return FBitmap; }
  TBitmap32& Canvas() override { return FCanvas; }
  void SetSize(int32_t width, int32_t height) override {
    FBitmap.SetSize(width, height);
    FCanvas.SetSize(width, height);
  }
  void Repaint() override {
    if (FCanvas.Width() != FBitmap.Width() || FCanvas.Height() != FBitmap.Height())
      FCanvas.SetSize(FBitmap.Width(), FBitmap.Height());
    FCanvas.CopyRect(FCanvas.BoundsRect(), FBitmap, FBitmap.BoundsRect());
    CanvasChanged(FCanvas.BoundsRect());
  }

 protected:
  TBitmap32 FBitmap;
  TBitmap32 FCanvas;
};

// How the mode controller shapes the main form for each mode.
enum class TWindowShape { Normal, FullScreen, Preview, ConfigDialog, Minimized };

class IForm {
 public:
  virtual ~IForm() = default;
  virtual void SetCaption(const std::string& caption) = 0;  // 8-bit text of the package
  virtual void SetColor(TColor32 color) = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual TRect Bounds() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // The picture surface that fills the form.
  virtual ISurface& Surface() = 0;
};

class IMainWindow : public IForm {
 public:
  // Full screen: maximised on the primary monitor, without border, staying on top, as asked.
  virtual void ShapeFullScreen(bool maximize, bool borderless, bool onTop) = 0;
  // Preview: a disabled child of a foreign window (the host's handle). Returns false when the
  // host cannot be used.
  virtual bool ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) = 0;
  // Configuration: a normal dialog whose client area is width x height, centred on the screen.
  virtual void ShapeDialog(int32_t width, int32_t height) = 0;
  virtual void Minimize() = 0;
  virtual TWindowShape Shape() const = 0;
  // Requests the window's close: the close handler runs on the main thread, once.
  virtual void Close() = 0;
  std::function<void()> OnClose;
  // The window procedure's say on system commands (WM_SYSCOMMAND): returns true when the command
  // is swallowed, false to let the default handling run.
  std::function<bool(uint32_t command)> OnSystemCommand;

 protected:
  // Runs the close handler once: it is detached before it runs, so a close requested from inside
  // it does not run it again.
  void RunCloseHandlerOnce() {
    if (!OnClose) return;
    auto handler = std::move(OnClose);
    OnClose = nullptr;
    handler();
  }
};

class IWindowServices {
 public:
  virtual ~IWindowServices() = default;
  virtual TPoint CursorPos() = 0;
  // The system cursor: show or hide once (the callers keep the count balanced).
  virtual void ShowCursor(bool show) = 0;
  // Tell the system a screen saver runs (keeps it from starting another one).
  virtual void SetScreenSaverRunning(bool running) = 0;
  virtual IMainWindow& MainWindow() = 0;
  // A plain borderless form covering `bounds` (the second monitor).
  virtual std::unique_ptr<IForm> CreateForm(const TRect& bounds) = 0;
  // Enables or disables a foreign top-level window found by its exact title, bringing it to the
  // front when enabled; false when there is no such window.
  virtual bool EnableWindowTitled(const std::string& title, bool enable) = 0;
};

}  // namespace saver
