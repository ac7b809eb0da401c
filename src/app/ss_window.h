#pragma once
// TSSWindow: the main form. Its creation handler chooses the mode through the mode controller and
// prepares the show or the configuration panel; ReadData reads the package and the settings; the
// close handler runs the close sequence. It owns the surfaces, the transition engine and the show
// (TSlideshow), which runs everything between start-up and close. The music and panel subsystems
// plug in through TSaverHooks.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/config_panel.h"
#include "app/saver_hooks.h"
#include "app/saver_state.h"
#include "app/screen_saver.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "runtime/random.h"
#include "runtime/timer.h"
#include "settings/settings_panel_model.h"
#include "slideshow/slideshow.h"
#include "sound/music.h"
#include "transitions/trans_engine.h"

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

  void ScreenSaverMainSaverActive(TScreenSaver&);
  void ScreenSaverPreviewActive(TScreenSaver&);
  void ScreenSaverConfigBoxActive(TScreenSaver&);

  TSaverState State;
  TSaverHooks Hooks;
  TScreenSaver* ScreenSaver() { return FScreenSaver.get(); }
  TSettingsPanelModel PanelModel;
  TConfigPanel CfgBox;
  bool CfgBoxVisible = false;
  std::array<bool, 5> PageHidden{};  // General, Position, Effects, Sound, Behavior
  bool CursorShown = false;  // the cursor starts hidden as far as SetCursorShown knows
  bool Closed() const { return FClosed; }
  // What the program returns: 1 when the package could not be read or does not allow the run
  // asked for (a presentation), else 0.
  int ExitStatus() const { return FExitStatus; }

  // The one transition engine of the run: the show's transitions and the panel's preview.
  TTransEngine Engine;
  // The second monitor's form, while the show uses one.
  std::unique_ptr<IForm> SecondScreen;
  // The show of the full-screen saver, the presentation or the preview; null in the other modes.
  std::unique_ptr<TSlideshow> Show;
  // The music and the enter sounds, where the platform has media players.
  std::unique_ptr<TMusic> Music;
  // The configuration panel, where the platform has a view for it.
  std::unique_ptr<TConfigPanelController> ConfigPanel;

  TPlatform& Platform() { return FPlatform; }
  TRandom& Random() { return FRandom; }
  const TStartInfo& Start() const { return FStart; }

 private:
  void CreateShow(TShowMode mode);
  void InstallMusic();
  void InstallConfigPanel();
  void ApplyPackageDefaults();
  void ReadFailed(const std::string& reason);
  // Ends what runs on the surfaces (the show's timers, a transition) before any of them goes.
  void StopDrawing();
  TPlatform& FPlatform;
  TStartInfo FStart;
  TRandom& FRandom;
  std::unique_ptr<TScreenSaver> FScreenSaver;
  bool FClosed = false;
  int FExitStatus = 0;
  bool FClosedByHost = false;
  bool FHookInstalled = false;
};

// True when a program started by `invokedName` runs as a presentation: its extension is ".EXE"
// in any letter case.
bool IsPresentationName(const std::string& invokedName);

}  // namespace saver
