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
#include "app/screen_saver.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/timer.h"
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
  bool FHookInstalled = false;
};

// True when a program started by `invokedName` runs as a presentation: its extension is ".EXE"
// in any letter case.
bool IsPresentationName(const std::string& invokedName);

}  // namespace saver
