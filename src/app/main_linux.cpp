// Program entry of the player on Linux. The package is read from the program's own file; a
// presentation is chosen by the name the program was started by.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/settings_file_store.h"

namespace {

std::string OwnProgramFile(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) return std::string(path, size_t(n));
  return argv0;
}

}  // namespace

int main(int argc, char** argv) {
  saver::TStartInfo start;
  start.ProgramPath = OwnProgramFile(argv[0]);
  start.InvokedName = argc > 0 ? argv[0] : "";
  for (int i = 1; i < argc; ++i) start.Args.emplace_back(argv[i]);

  // Until the desktop window exists the player runs on the headless window services, with the
  // real per-user settings file, private work folder and shell.
  saver::THeadlessPlatform headless;
  saver::TSettingsFileStore settings(saver::TSettingsFileStore::DefaultPath());
  saver::TPosixShell shell;
  saver::TPosixPasswordServices password;
  saver::TPlatform& platform = headless.Services();
  platform.Settings = &settings;
  platform.Shell = &shell;
  platform.Password = &password;
  saver::TRandom random;
  return saver::RunSaver(platform, start, random);
}
