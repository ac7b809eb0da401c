#pragma once
// Headless window services: forms and surfaces are bitmaps in memory, the screen and the monitor
// list are set by the test or tool, the cursor moves with scripted input, and everything a user
// would see (shape, captions, cursor state, message boxes, opened addresses) is recorded.
//
// Implements: surfaces with both layers, main form shaping for every mode, extra forms, screen and
// monitors, cursor position and show count, screen-saver-running flag, desktop capture (from a
// picture the test provides), message boxes, opened addresses, password services.
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/password.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace saver {

class THeadlessSurface : public TMemorySurface {
 public:
  void CanvasChanged(const TRect& rect) override;
  // How often the canvas was shown, for tests and frame recorders.
  int Presents = 0;
  std::function<void(const TBitmap32& canvas, const TRect& changed)> OnPresent;
};

class THeadlessForm : public IForm {
 public:
  explicit THeadlessForm(const TRect& bounds) : FBounds(bounds) {}
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetColor(TColor32 color) override { Color = color; }
  void SetBounds(const TRect& bounds) override { FBounds = bounds; }
  TRect Bounds() const override { return FBounds; }
  void Show() override { FVisible = true; }
  void Hide() override { FVisible = false; }
  bool Visible() const override { return FVisible; }
  ISurface& Surface() override { return FSurface; }
  THeadlessSurface& HeadlessSurface() { return FSurface; }

  std::string Caption;
  TColor32 Color = kBlack32;

 protected:
  TRect FBounds;
  bool FVisible = false;
  THeadlessSurface FSurface;
};

class THeadlessMainWindow : public THeadlessForm, public IMainWindow {
 public:
  explicit THeadlessMainWindow(const TRect& bounds) : THeadlessForm(bounds) {}
  void SetCaption(const std::string& caption) override { THeadlessForm::SetCaption(caption); }
  void SetColor(TColor32 color) override { THeadlessForm::SetColor(color); }
  void SetBounds(const TRect& bounds) override { THeadlessForm::SetBounds(bounds); }
  TRect Bounds() const override { return THeadlessForm::Bounds(); }
  void Show() override { THeadlessForm::Show(); }
  void Hide() override { THeadlessForm::Hide(); }
  bool Visible() const override { return THeadlessForm::Visible(); }
  ISurface& Surface() override { return THeadlessForm::Surface(); }

  void ShapeFullScreen(bool maximize, bool borderless, bool onTop) override;
  bool ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) override;
  void ShapeDialog(int32_t width, int32_t height) override;
  void Minimize() override { FShape = TWindowShape::Minimized; }
  TWindowShape Shape() const override { return FShape; }
  void Close() override;
  // Delivers a system command as the system would; true when the default handling ran.
  bool DeliverSystemCommand(uint32_t command) {
    bool swallowed = OnSystemCommand && OnSystemCommand(command);
    if (!swallowed) DefaultSystemCommands.push_back(command);
    return !swallowed;
  }
  std::vector<uint32_t> DefaultSystemCommands;

  TRect Screen;                 // set by the services
  bool Borderless = false;
  bool StayOnTop = false;
  uint64_t PreviewParent = 0;   // the host of a preview
  bool PreviewHostValid = true; // a test can make the host unusable
  int CloseCount = 0;

 private:
  TWindowShape FShape = TWindowShape::Normal;
};

// The screen and monitors are set by the test or tool; a desktop capture copies from `Desktop`.
class THeadlessDesktop : public IDesktopServices {
 public:
  explicit THeadlessDesktop(std::vector<TRect> monitors);
  TRect ScreenRect() override { return FMonitors.front(); }
  std::vector<TRect> Monitors() override { return FMonitors; }
  bool CaptureDesktop(const TRect& rect, TBitmap32& into) override;
  std::string WallpaperFile() override { return WallpaperPath; }
  void ApplyWallpaper(const std::string& file, bool stretched) override {
    Wallpapers.push_back(TWallpaper{file, stretched});
  }

  TBitmap32 Desktop;  // what a desktop capture returns (black where it has no pixels)
  // Where the wallpaper picture goes (set by the test), and every wallpaper applied.
  std::string WallpaperPath;
  struct TWallpaper {
    std::string File;
    bool Stretched = false;
  };
  std::vector<TWallpaper> Wallpapers;

 private:
  std::vector<TRect> FMonitors;
};

class THeadlessWindowServices : public IWindowServices {
 public:
  explicit THeadlessWindowServices(const TRect& screen);
  TPoint CursorPos() override { return Cursor; }
  void ShowCursor(bool show) override { CursorShowCount += show ? 1 : -1; }
  void SetScreenSaverRunning(bool running) override { ScreenSaverRunning = running; }
  IMainWindow& MainWindow() override { return FMain; }
  std::unique_ptr<IForm> CreateForm(const TRect& bounds) override;
  bool EnableWindowTitled(const std::string& title, bool enable) override {
    if (title != ForeignWindowTitle) return false;
    ForeignWindowEnabled = enable;
    return true;
  }

  THeadlessMainWindow& Main() { return FMain; }
  TPoint Cursor{0, 0};
  // The system's show count starts at 0 (shown); hiding makes it negative.
  int CursorShowCount = 0;
  bool ScreenSaverRunning = false;
  std::string ForeignWindowTitle;  // a foreign window that exists, by title
  bool ForeignWindowEnabled = true;
  std::vector<THeadlessForm*> Forms;  // live extra forms, in creation order

 private:
  THeadlessMainWindow FMain;
};

struct TRecordedMessageBox {
  std::string Text;
  std::string Caption;
  TMessageIcon Icon;
};

class THeadlessDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) override {
    Shown.push_back({text, caption, icon});
  }
  bool ShowExitBanner(const TBitmap32& picture, bool linked) override {
    ExitBanners.push_back(picture);
    ExitBannerLinked.push_back(linked);
    return ClickExitBanner;
  }
  bool ShowsFailureReasons() const override { return ShowReasons; }
  std::vector<TRecordedMessageBox> Shown;
  bool ShowReasons = false;  // as the desktop back end whose dialogs this run stands for
  std::vector<TBitmap32> ExitBanners;
  std::vector<bool> ExitBannerLinked;
  bool ClickExitBanner = false;  // how the user leaves the next banners
};

class THeadlessShell : public IShell {
 public:
  void OpenAddress(const std::string& address) override { Opened.push_back(address); }
  std::vector<std::string> Opened;
};

class THeadlessPassword : public IPasswordServices {
 public:
  bool PasswordEnabled() override { return Enabled; }
  bool VerifyPassword() override {
    ++Checks;
    if (Answers.empty()) return true;
    bool answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
  void ChangePassword(uint64_t parentHandle) override { ChangeDialogs.push_back(parentHandle); }
  bool Enabled = false;
  std::vector<bool> Answers;  // answers of the next checks; verified when none are left
  int Checks = 0;
  std::vector<uint64_t> ChangeDialogs;
};

}  // namespace saver
