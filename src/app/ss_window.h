#pragma once
// TSSWindow: the main form. Its creation handler chooses the mode through the mode controller and
// prepares the slideshow or the configuration panel; ReadData reads the package and the settings;
// the close handler runs the close sequence. The slideshow, music and panel subsystems plug in
// through TSaverHooks.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/saver_hooks.h"
#include "pictures/gif_animation.h"
#include "app/screen_saver.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "settings/settings_panel_model.h"
#include "slideshow/saver_state.h"

namespace saver {

// How the program was started.
struct TStartInfo {
  // The program file, which carries the package.
  std::string ProgramPath;
  // The name the program was started by: a name ending in ".exe" (any case) runs a presentation.
  std::string InvokedName;
  // The arguments after the program name.
  std::vector<std::string> Args;
};

// The configuration panel's size as designed.
inline constexpr int32_t kCfgBoxWidth = 497;
inline constexpr int32_t kCfgBoxHeight = 427;

class TSSWindow {
 public:
  TSSWindow(TPlatform& platform, TStartInfo start, TRandom& random, TSaverHooks hooks = {});
  ~TSSWindow();
  TSSWindow(const TSSWindow&) = delete;
  TSSWindow& operator=(const TSSWindow&) = delete;

  void FormCreate();
  void FormShow();
  void FormHide();
  // The close handler: runs once, whatever asks for the close.
  void FormClose();
  // The host that embeds the saver (a screen locker, by a signal) ends it: media stop and the
  // close sequence runs, without the password check, the exit address or the exit banner.
  void CloseFromHost();
  bool ClosedByHost() const { return FClosedByHost; }

  // Reads the package and the settings; false after a failure, which it has reported.
  bool ReadData(bool configuration);

  // Shows or hides the system cursor, only when the state changes.
  void SetCursorShown(bool shown);
  void Suspend();
  void Resume();

  void ScreenSaverMainSaverActive(TScreenSaver&);
  void ScreenSaverPreviewActive(TScreenSaver&);
  void ScreenSaverConfigBoxActive(TScreenSaver&);

  TSaverState State;
  TSaverHooks Hooks;
  TScreenSaver* ScreenSaver() { return FScreenSaver.get(); }
  TSettingsPanelModel PanelModel;
  TConfigPanel CfgBox;
  bool CfgBoxVisible = false;
  bool WebsiteButtonVisible = false;
  std::array<bool, 5> PageHidden{};  // General, Position, Effects, Sound, Behavior

  TTimer Timer;
  TTimer tmrPreviewTrans;
  TTimer FlashTimer;
  TTimer GifTimer;
  TTimer PresPanelHideTimer;

  bool FirstPicture = false;
  bool CursorShown = false;  // the cursor starts hidden as far as SetCursorShown knows
  bool SuspendedFlag = false;
  TPoint ReferencePoint;
  std::string ExitLink;
  bool Closed() const { return FClosed; }
  bool Destroying() const { return FDestroying; }

  // Preview mode: the package's preview picture, stretched over the window.
  void LoadPreviewImage();

  // ---- Image loading and fitting (src/slideshow/load_image.cpp, background.cpp, fitting.cpp) ----
  void PrepareBackground();
  void DrawBackgroundPicture(TBitmap32& canvas, int32_t w, int32_t h, int32_t mode,
                             const TBitmap32& picture);
  void LoadImage(int32_t index, bool desktopStart);
  // The target rectangle of a w x h picture in a W x H frame by size mode (draws from Random).
  TRect TargetRect(int32_t mode, int32_t frameW, int32_t frameH, int32_t w, int32_t h);
  // The surface that receives pictures on the primary monitor, and the second monitor's.
  ISurface& MainSurface();
  ISurface* SecondSurface();
  std::unique_ptr<IForm> SecondScreen;
  bool NextOnPrimary = false;
  ISurface* DisplaySurface = nullptr;  // the surface of the latest picture (DisplayBitmap)
  TBitmap32 BackgroundBitmap;
  std::unique_ptr<TBitmap32> BackgroundPicture;
  TBitmap32 DecodedPicture;
  std::unique_ptr<TBitmap32> CurrentMask;
  TBitmap32 GifBackground;
  TRect PictureRect;
  bool IsGifItem = false;
  int32_t CurrentPicture = -1;
  int32_t CurrentItem = -1;
  bool FlashShowing = false;
  bool VideoPlaying = false;

  // ---- Sequencing and timing (src/slideshow/sequencing.cpp) ----
  void StartSlideshow();
  void TimerTimer();
  void ChooseNextCounter();
  void RestartTimer();
  int32_t RandomEffect(const std::string& selection);
  int32_t ItemCounter = -1;
  int32_t PreviousCounter = -1;
  std::vector<int32_t> ItemOrder;
  bool GoBack = false;
  bool PresentationPlaying = true;

  // ---- Animated GIF (src/slideshow/gif_items.cpp) ----
  void LoadGif();
  void AnimateGif();
  void StopGif();
  void GifTimerTimer();
  void CloseAndStopFlash();
  std::unique_ptr<TGifAnimation> Gif;
  int32_t GifFrameIndex = 0;
  std::string GifFileName;

  // ---- Mask and logo overlays (src/slideshow/overlays.cpp) ----
  void LoadMask(int32_t index, TBitmap32& target);
  void LoadLogo();
  void DrawLogo(TBitmap32& frame);
  void DrawItemCaption(int32_t index, TBitmap32& frame);
  void DrawOverlayText(TBitmap32& target, const std::string& text, TColor fontColor,
                       TColor boxColor, const std::string& fontName, int32_t size,
                       int32_t style, int32_t anchor, int32_t mx, int32_t my, bool transparent,
                       bool multiLine, bool shadow);
  TBitmap32 LogoBitmap;

  // ---- Exit conditions and shutdown (src/slideshow/exit.cpp) ----
  void DeactivateScrSaver(const TInputMessage& msg);
  void FinishScreenSaver(bool exit);
  void DisplayExitBanner();
  bool ExitBannerShown = false;

  TPlatform& Platform() { return FPlatform; }
  TRandom& Random() { return FRandom; }
  const TStartInfo& Start() const { return FStart; }

 private:
  void ApplyPackageDefaults();
  void ReadFailed();
  TPlatform& FPlatform;
  TStartInfo FStart;
  TRandom& FRandom;
  std::unique_ptr<TScreenSaver> FScreenSaver;
  bool FClosed = false;
  bool FClosedByHost = false;
  bool FHookInstalled = false;
  bool FDestroying = false;
};

// The main form of the running program (the original's module-level form variable): requests
// that reach the process as a whole, such as a host's quit signal, find the form here. Null while
// no main form exists.
TSSWindow* MainForm();

// True when a program started by `invokedName` runs as a presentation: its extension is ".EXE"
// in any letter case.
bool IsPresentationName(const std::string& invokedName);

}  // namespace saver
