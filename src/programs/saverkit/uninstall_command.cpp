// saverkit uninstall: what saverkit install wrote for a saver, taken away again.
#include <cstdio>

#include "programs/saverkit/desktop_install.h"
#include "programs/saverkit/saverkit_commands.h"

namespace saver {
namespace {

// Takes the name and --settings in either order. Arguments are checked to the end before
// UninstallSaver runs, so a usage error removes nothing.
int RunUninstall(const std::vector<std::string>& args) {
  std::string name;
  bool settings = false;
  for (const std::string& arg : args) {
    if (arg == "--settings") settings = true;
    else if (!arg.empty() && arg[0] == '-') throw TUsageError("unknown option " + arg);
    else if (name.empty()) name = arg;
    else throw TUsageError("give one name");
  }
  // An empty argument leaves name empty too, and is refused here like a missing one.
  if (name.empty()) throw TUsageError("give the name the saver was installed as");
  // UninstallSaver hands back lines of text, which are printed one by one as the command's report.
  for (const std::string& line : UninstallSaver(name, settings, DefaultDesktopPlaces()))
    std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

// Listed in SAVERKIT_COMMANDS as Uninstall, which is how the dispatcher finds it.
extern const TCommand kUninstallCommand = {
    "uninstall",
    "NAME [--settings]",
    "take away what saverkit install put into the desktop for a saver",
    "Removes the files install wrote, the folders it made (when nothing else is in them) and its\n"
    "entry in ~/.xscreensaver, leaving the rest of that file as it was. With --settings the\n"
    "saver's stored settings go too.\n",
    &RunUninstall,
};

}  // namespace saver
