#pragma once
// The run state that the main window's module keeps for the whole run: the package (fixed record,
// texts, directories), the settings, the mode flags and the application's title. Main thread only.
#include <string>

#include "package/package_reader.h"
#include "settings/settings.h"

namespace saver {

inline constexpr const char* kDefaultApplicationTitle = "Screen Saver";

struct TSaverState {
  std::string ApplicationTitle = kDefaultApplicationTitle;

  // Mode flags, all false at start.
  bool SaverRunning = false;
  bool PreviewMode = false;
  bool PresentationMode = false;
  bool UseSecondScreen = false;

  // The package as read, with the background colours and gradient style of a run that draws them
  // at random already replaced (in memory only).
  TPackage Package;
  TSettings Settings;
  TColor WindowColor = 0;
};

}  // namespace saver
