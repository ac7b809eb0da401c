/*
 * Turns window requests into changes of fields and bitmaps that a test can read back. The main
 * window keeps its shape, bounds and flags, extra forms enter and leave a shared list by
 * themselves, and captures copy from a picture in memory.
 */
#include "backends/headless/headless_windows.h"

#include <algorithm>

namespace saver {

void THeadlessSurface::CanvasChanged(const TRect& rect) {
  ++Presents;
  if (OnPresent) OnPresent(FCanvas, IntersectRect(rect, FCanvas.BoundsRect()));
}

void THeadlessMainWindow::ShapeFullScreen(bool maximize, bool borderless, bool onTop) {
  FShape = TWindowShape::FullScreen;
  if (maximize) SetBounds(Screen);
  Borderless = borderless;
  StayOnTop = onTop;
}

// An unusable host leaves shape, parent and bounds as they were.
bool THeadlessMainWindow::ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) {
  if (!PreviewHostValid) return false;
  FShape = TWindowShape::Preview;
  PreviewParent = parentHandle;
  SetBounds(TRect{0, 0, width, height});
  return true;
}

void THeadlessMainWindow::ShapeDialog(int32_t width, int32_t height) {
  FShape = TWindowShape::ConfigDialog;
  Borderless = false;
  StayOnTop = false;
  // Centres the dialog: 400 by 300 on a 1024 by 768 screen gives left 312, top 234.
  int32_t left = Screen.Left + (Screen.Width() - width) / 2;
  int32_t top = Screen.Top + (Screen.Height() - height) / 2;
  SetBounds(TRect{left, top, left + width, top + height});
}

void THeadlessMainWindow::Close() {
  ++CloseCount;
  // Hidden first, so the close handler already finds the window invisible.
  Hide();
  RunCloseHandlerOnce();
}

// An empty list becomes one monitor, as ScreenRect() needs a first entry.
THeadlessDesktop::THeadlessDesktop(std::vector<TRect> monitors)
    : FMonitors(monitors.empty() ? std::vector<TRect>{TRect{0, 0, 1024, 768}} : std::move(monitors)) {}

THeadlessWindowServices::THeadlessWindowServices(const TRect& screen) : FMain(screen) {
  FMain.Screen = screen;
}

namespace {
// The list does not own its forms, and it must outlive them because the destructor edits it.
class TTrackedForm : public THeadlessForm {
 public:
  TTrackedForm(const TRect& bounds, std::vector<THeadlessForm*>& list)
      : THeadlessForm(bounds), FList(list) {
    FList.push_back(this);
  }
  ~TTrackedForm() override { FList.erase(std::remove(FList.begin(), FList.end(), this), FList.end()); }

 private:
  std::vector<THeadlessForm*>& FList;
};
}  // namespace

std::unique_ptr<IForm> THeadlessWindowServices::CreateForm(const TRect& bounds) {
  return std::make_unique<TTrackedForm>(bounds, Forms);
}

bool THeadlessDesktop::CaptureDesktop(const TRect& rect, TBitmap32& into) {
  into.SetSize(rect.Width(), rect.Height());
  // Black stays wherever the picture has no pixels to copy.
  into.Clear(kBlack32);
  if (!Desktop.Empty())
    into.CopyRect(TRect{0, 0, rect.Width(), rect.Height()}, Desktop,
                  TRect{rect.Left, rect.Top, rect.Right, rect.Bottom});
  return true;
}

}  // namespace saver
