/*
 * Turns the command line into one of four modes and shapes the main window for it.
 * ActivateFromCommandLine stores the letter and calls one Activate method, which raises its
 * "before" event, changes the window or system, then raises its "active" event. A caller may also
 * enter a mode directly, which leaves the letter empty. The flags kept along the way tell
 * VerifyPassword and the destructor what has to be undone.
 */
#include "app/screen_saver.h"

#include <cctype>

#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/password.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

TScreenSaver::TScreenSaver(TPlatform& platform, std::vector<std::string> args)
    : FPlatform(platform), FArgs(std::move(args)) {}

TScreenSaver::~TScreenSaver() {
  IWindowServices& windows = *FPlatform.Windows;
  if (FProcReplaced) windows.MainWindow().OnSystemCommand = nullptr;
  // The panel path of ActivateConfigBox leaves the system dialog disabled while the panel is open;
  // this is where it is enabled again.
  if (FLetter == "C") windows.EnableWindowTitled(kDisplayPropertiesTitle, true);
  if (SystemKeysDisabled) windows.SetScreenSaverRunning(false);
  // Undo our own hiding only: a show without a matching hide would leave the system count off.
  if (AutoMouseHide && FCursorHidden) {
    windows.ShowCursor(true);
    FCursorHidden = false;
  }
}

std::string TScreenSaver::ModeLetter(const std::vector<std::string>& args) {
  // A lone "/" or an empty argument gives "", which the dispatch sends to the configuration box.
  if (args.empty() || args[0].size() < 2) return "";
  return std::string(1, char(std::toupper(static_cast<unsigned char>(args[0][1]))));
}

std::optional<uint64_t> TScreenSaver::HandleArgument(const std::vector<std::string>& args) {
  if (args.size() < 2) return std::nullopt;
  const std::string& text = args[1];
  if (text.empty()) return std::nullopt;
  size_t pos = 0;
  int base = 10;
  // Needs a digit after the prefix: "0x1F" gives 31, while a bare "0x" is read as decimal and
  // refused at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    pos = 2;
  }
  uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // Tests before multiplying, so the value cannot wrap: 18446744073709551615 passes, but with a
    // last digit of 6 the limit is 1844674407370955160, one below the value so far, and the result
    // is none.
    if (value > (UINT64_MAX - uint64_t(digit)) / uint64_t(base)) return std::nullopt;
    value = value * uint64_t(base) + uint64_t(digit);
  }
  return value;
}

void TScreenSaver::Loaded(bool ownPanelOfForm) {
  // Without a panel of the form's own the style falls back to the message box, so
  // ActivateConfigBox never follows a null pointer.
  if (!ownPanelOfForm || !ConfigurationBoxPanel) {
    ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
    ConfigurationBoxPanel = nullptr;
  } else if (AutoPanelHide && ConfigurationBoxPanel->SetVisible) {
    ConfigurationBoxPanel->SetVisible(false);
  }
  if (AutoEnable) ActivateFromCommandLine();
}

void TScreenSaver::ActivateFromCommandLine() {
  // Stored before the dispatch, because ActivateConfigBox already reads it.
  FLetter = ModeLetter(FArgs);
  if (FLetter == "P") ActivatePreview();
  else if (FLetter == "S") ActivateMainSaver();
  else if (FLetter == "A") ActivatePasswordSetting();
  else ActivateConfigBox();
}

void TScreenSaver::ActivatePreview() {
  Raise(OnBeforePreviewActive);
  if (PreviewWindow) {
    // On Windows the application's owner window is hidden here too; other platforms have none.
    if (std::optional<uint64_t> parent = HandleArgument(FArgs))
      FPreviewHostMissing = !FPlatform.Windows->MainWindow().ShapePreview(*parent, 152, 112);
  }
  // Raised after the shaping, so a handler can already ask PreviewHostMissing. An absent or
  // malformed handle leaves that flag false.
  Raise(OnPreviewActive);
}

void TScreenSaver::ActivateMainSaver() {
  Raise(OnBeforeMainSaverActive);
  IWindowServices& windows = *FPlatform.Windows;
  IMainWindow& form = windows.MainWindow();
  if (MainScreenSaver) {
    if (SystemKeysDisabled) windows.SetScreenSaverRunning(true);
    // The flag pairs each hide with one show, even if this mode is entered twice.
    if (AutoMouseHide && !FCursorHidden) {
      windows.ShowCursor(false);
      FCursorHidden = true;
    }
    form.ShapeFullScreen(AutoMaximize, AutoBorderLess, AutoOnTop);
  }
  // The system must not start a screen saver over this one: swallow exactly that command.
  form.OnSystemCommand = [](uint32_t command) { return command == SC_SCREENSAVE; };
  FProcReplaced = true;
  Raise(OnMainSaverActive);
}

void TScreenSaver::ActivateConfigBox() {
  Raise(OnBeforeConfigBoxActive);
  IWindowServices& windows = *FPlatform.Windows;
  IMainWindow& form = windows.MainWindow();
  if (!ConfigurationBox) {
    Raise(OnConfigBoxActive);
    return;
  }
  if (ConfigurationBoxStyle == TConfigBoxStyle::cbsPanel && ConfigurationBoxPanel) {
    if (ConfigurationBoxPanel->SetVisible) ConfigurationBoxPanel->SetVisible(true);
    form.ShapeDialog(ConfigurationBoxPanel->Width, ConfigurationBoxPanel->Height);
    if (FLetter == "C") windows.EnableWindowTitled(kDisplayPropertiesTitle, false);
    Raise(OnConfigBoxActive);
    return;
  }
  if (FLetter == "C") windows.EnableWindowTitled(kDisplayPropertiesTitle, false);
  TRect bounds = form.Bounds();
  // Moves the form wholly left of the origin at its old size: a width of 400 gives -500 to -100.
  form.SetBounds(TRect{-bounds.Width() - 100, bounds.Top, -100, bounds.Bottom});
  FPlatform.Dialogs->MessageBox(ConfigurationBoxMessage, ApplicationTitle ? *ApplicationTitle : "",
                                TMessageIcon::Information);
  Raise(OnConfigBoxActive);
  if (FLetter == "C") windows.EnableWindowTitled(kDisplayPropertiesTitle, true);
  FPlatform.Loop->Terminate();
}

void TScreenSaver::ActivatePasswordSetting() {
  Raise(OnBeforePasswordSet);
  if (PasswordSetting) {
    FPlatform.Windows->MainWindow().Minimize();
    // An absent or malformed handle is passed on as 0.
    FPlatform.Password->ChangePassword(HandleArgument(FArgs).value_or(0));
  }
  Raise(OnPasswordSet);
  if (PasswordSetting) FPlatform.Loop->Terminate();
}

// Shows the cursor before asking for the password and hides it again only on refusal, since the
// saver then goes on.
bool TScreenSaver::VerifyPassword() {
  IWindowServices& windows = *FPlatform.Windows;
  if (AutoMouseHide && FCursorHidden) {
    windows.ShowCursor(true);
    FCursorHidden = false;
  }
  if (FLetter != "S") return true;
  bool result = true;
  if (FPlatform.Password->PasswordEnabled() && !FPlatform.Password->VerifyPassword()) {
    result = false;
    if (AutoMouseHide && !FCursorHidden) {
      windows.ShowCursor(false);
      FCursorHidden = true;
    }
  }
  return result;
}

}  // namespace saver
