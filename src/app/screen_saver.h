#pragma once
// TScreenSaver: reads the screen-saver command line, shapes the main form for the chosen mode
// (full screen, preview inside a host window, configuration dialog, password change), keeps the
// system from starting a second screen saver, and tells the form the mode through events.
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace saver {

enum class TConfigBoxStyle { cbsMessageDlg, cbsPanel };

// The configuration panel as the mode controller sees it: a panel of the form with a size.
struct TConfigPanel {
  int32_t Width = 0;
  int32_t Height = 0;
  std::function<void(bool)> SetVisible;  // shows or hides the panel
};

class TScreenSaver {
 public:
  using TEvent = std::function<void(TScreenSaver&)>;

  // `args` are the command-line arguments after the program name.
  TScreenSaver(TPlatform& platform, std::vector<std::string> args);
  ~TScreenSaver();
  TScreenSaver(const TScreenSaver&) = delete;
  TScreenSaver& operator=(const TScreenSaver&) = delete;

  bool AutoEnable = true;
  bool AutoMaximize = true;
  bool AutoBorderLess = true;
  bool AutoOnTop = true;
  bool AutoMouseHide = true;
  bool AutoPanelHide = true;
  bool PreviewWindow = true;
  bool MainScreenSaver = true;
  bool ConfigurationBox = true;
  TConfigBoxStyle ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
  TConfigPanel* ConfigurationBoxPanel = nullptr;
  std::string ConfigurationBoxMessage = "This screen saver has no options that you can set.";
  bool SystemKeysDisabled = true;
  bool PasswordSetting = true;
  // The caption of the controller's message box: the application's title.
  const std::string* ApplicationTitle = nullptr;

  TEvent OnBeforePreviewActive, OnPreviewActive;
  TEvent OnBeforeMainSaverActive, OnMainSaverActive;
  TEvent OnBeforeConfigBoxActive, OnConfigBoxActive;
  TEvent OnBeforePasswordSet, OnPasswordSet;

  // After the form's properties are set: checks the panel, hides it, and dispatches when
  // AutoEnable is set.
  void Loaded(bool ownPanelOfForm);

  // The mode letter: the first argument upper-cased, without its first character, cut after the
  // next one. "/s", "-S" and "/s:1" give "S"; no argument gives "".
  static std::string ModeLetter(const std::vector<std::string>& args);
  // The window handle of preview and password modes (the second argument): decimal as the system
  // passes it, or 0x hex; none when it is not a number.
  static std::optional<uint64_t> HandleArgument(const std::vector<std::string>& args);

  void ActivateFromCommandLine();
  void ActivatePreview();
  void ActivateMainSaver();
  void ActivateConfigBox();
  void ActivatePasswordSetting();
  // True when the saver may close.
  bool VerifyPassword();

  // The letter of the dispatched mode; empty until ActivateFromCommandLine ran (so a presentation,
  // which enters full screen directly, never asks for a password).
  const std::string& Letter() const { return FLetter; }
  // The preview's host window was named but could not be used (it does not exist).
  bool PreviewHostMissing() const { return FPreviewHostMissing; }

 private:
  void Raise(const TEvent& event) {
    if (event) event(*this);
  }
  TPlatform& FPlatform;
  std::vector<std::string> FArgs;
  std::string FLetter;
  bool FProcReplaced = false;
  bool FPreviewHostMissing = false;
  bool FCursorHidden = false;
};

// The exact title of the system's display settings dialog.
inline constexpr const char* kDisplayPropertiesTitle = "Display Properties";

}  // namespace saver
