// saverkit install: a saver put where Linux desktops look for screen savers.
#include <cstdio>

#include "programs/saverkit/desktop_install.h"
#include "programs/saverkit/saverkit_commands.h"

namespace saver {
namespace {

// Starts from the default places and lets --config-dir replace just the description folder.
// Exactly one saver must be named, before or after the option; wrong usage throws before anything
// is installed.
int RunInstall(const std::vector<std::string>& args) {
  TDesktopPlaces places = DefaultDesktopPlaces();
  std::string saver;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config-dir") {
      if (i + 1 >= args.size()) throw TUsageError("--config-dir needs a folder");
      // The increment consumes the value, so the loop does not take the folder for the saver.
      // Whatever follows is accepted, even with a leading dash, and a repeated option overrides
      // the earlier one.
      places.ConfigDir = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw TUsageError("unknown option " + args[i]);
    } else if (saver.empty()) {
      saver = args[i];
    } else {
      throw TUsageError("give one saver");
    }
  }
  if (saver.empty()) throw TUsageError("give the saver to install");
  // InstallSaver runs to its end before the loop prints its first line, so an install that throws
  // prints none of its steps.
  for (const std::string& line : InstallSaver(saver, places)) std::printf("%s\n", line.c_str());
  // Shows the name that uninstall expects, which may differ from the path given here.
  std::printf("installed as %s (saverkit uninstall %s takes it away)\n", InstallName(saver).c_str(),
              InstallName(saver).c_str());
  return 0;
}

}  // namespace

extern const TCommand kInstallCommand = {
    "install",
    "SAVER [--config-dir DIR]",
    "put a saver where Linux desktops look for screen savers",
    "Copies the saver to ~/.local/libexec/xscreensaver/NAME (NAME: its file name without the\n"
    "extension), adds it at the end of the programs in ~/.xscreensaver (made when missing; the\n"
    "other lines stay as they are, and no entry moves, so a chosen saver stays chosen), describes\n"
    "it for XScreenSaver's settings in its description folder (default\n"
    "/usr/share/xscreensaver/config, written only when it can be), and adds a screen saver entry\n"
    "for XFCE and a menu entry that opens the saver's own settings. The saver must carry the\n"
    "Linux player. A saver installed under the same NAME before is replaced (its settings stay).\n"
    "An install that fails leaves nothing behind. It says what it did; saverkit uninstall NAME\n"
    "takes exactly that away again.\n",
    &RunInstall,
};

}  // namespace saver
