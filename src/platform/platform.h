#pragma once
// The services of one platform, handed to the core at start. Each back end fills every member
// it has.
namespace saver {

class IClock;
class TMessageLoop;
class IWindowServices;
class IDesktopServices;
class IDialogs;
class IShell;
class IPasswordServices;
class TSettingsStore;
class IWorkFolder;
class TFontEngine;
class IMediaServices;
class IMovieServices;
class IConfigPanelView;

struct TPlatform {
  // What the system is called where a message names its own errors ("Windows error").
  const char* SystemName = "System";
  IClock* Clock = nullptr;
  TMessageLoop* Loop = nullptr;
  IWindowServices* Windows = nullptr;
  IDesktopServices* Desktop = nullptr;
  IDialogs* Dialogs = nullptr;
  IShell* Shell = nullptr;
  IPasswordServices* Password = nullptr;
  TSettingsStore* Settings = nullptr;
  IWorkFolder* WorkFolder = nullptr;
  TFontEngine* Fonts = nullptr;
  // Sound and video players; null where the platform has none (the show is then silent).
  IMediaServices* Media = nullptr;
  // Players of Flash movies; null where there is none (movie items are then skipped).
  IMovieServices* Movies = nullptr;
  // The configuration panel's view; null where there is none (configuration mode then shows a
  // notice and writes nothing).
  IConfigPanelView* ConfigPanel = nullptr;
  // Why this system has no panel, said by that notice instead of its usual text; null where
  // there is nothing to say.
  const char* ConfigPanelMissing = nullptr;
};

}  // namespace saver
