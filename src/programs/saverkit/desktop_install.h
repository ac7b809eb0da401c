#pragma once
// Putting a saver into a Linux desktop and taking it out again: the program where XScreenSaver's
// display programs live, an entry in the user's ~/.xscreensaver programs list, XScreenSaver's
// description of it, the XFCE screen saver's and the menu's desktop entries. A record of what was
// written lets the removal take exactly that away and leave everything else as it was.
#include <filesystem>
#include <string>
#include <vector>

namespace saver {

struct TDesktopPlaces {
  std::filesystem::path Home;       // the user's home folder
  std::filesystem::path ConfigDir;  // where XScreenSaver reads its programs' descriptions
};

// $HOME and XScreenSaver's own description folder.
TDesktopPlaces DefaultDesktopPlaces();

// The name a saver is installed under: its file name without the extension, reduced to
// letters, digits, '-' and '_'.
std::string InstallName(const std::filesystem::path& saver);

// Installs `saver` (a file with a package); returns what it did, one line each. Throws
// std::runtime_error with the reason when nothing could be installed.
std::vector<std::string> InstallSaver(const std::filesystem::path& saver, const TDesktopPlaces& places);

// Removes what installing `name` wrote, and with `settings` the saver's stored settings; returns
// what it did. Throws std::runtime_error when `name` was not installed.
std::vector<std::string> UninstallSaver(const std::string& name, bool settings, const TDesktopPlaces& places);

}  // namespace saver
