// Program entry of the player on Linux. The package is read from the program's own file; a
// presentation is chosen by the name the program was started by. With a display the player runs
// on the desktop back end; a screen locker (XScreenSaver) may start it inside a window of its own.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/screen_saver.h"
#include "backends/headless/headless_platform.h"
#include "backends/posix/posix_password.h"
#include "backends/posix/posix_shell.h"
#include "backends/posix/settings_file_store.h"
#ifdef SAVER_HAVE_DESKTOP_BACKEND
#include "backends/linux/host_request.h"
#include "backends/linux/linux_platform.h"
#endif

namespace {

std::string OwnProgramFile(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) return std::string(path, size_t(n));
  return argv0;
}

// Password mode changes nothing and shows nothing on this platform (the screen locker owns the
// password): it runs on the headless window services when no display can be opened.
int RunWithoutDisplay(const saver::TStartInfo& start) {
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

}  // namespace

int main(int argc, char** argv) {
  saver::TStartInfo start;
  start.ProgramPath = OwnProgramFile(argv[0]);
  start.InvokedName = argc > 0 ? argv[0] : "";
  for (int i = 1; i < argc; ++i) start.Args.emplace_back(argv[i]);

  const bool needsDisplay = saver::IsPresentationName(start.InvokedName) ||
                            saver::TScreenSaver::ModeLetter(start.Args) != "A";
#ifdef SAVER_HAVE_DESKTOP_BACKEND
  const saver::THostRequest host =
      saver::ParseHostRequest(start.Args, std::getenv(saver::kXScreenSaverWindowVariable));
  if (!host.Error.empty()) {
    std::fprintf(stderr, "saver: %s\n", host.Error.c_str());
    return 1;
  }
  // Inside a screen locker's window the player is the full-screen saver, whatever else the
  // locker's program line says.
  if (host.Kind != saver::THostKind::None) start.Args = {"/s"};

  std::string error;
  std::unique_ptr<saver::TLinuxPlatform> desktop = saver::TLinuxPlatform::Open(host, error);
  if (desktop) {
    saver::TLinuxPlatform& platform = *desktop;
    platform.OnHostClose = [&platform] {
      platform.Loop.Post([&platform] {
        if (saver::TSSWindow* form = saver::MainForm()) form->CloseFromHost();
        else platform.Loop.Terminate();
      });
    };
    saver::TRandom random;
    return saver::RunSaver(platform.Services(), start, random);
  }
  if (needsDisplay || host.Kind != saver::THostKind::None) {
    std::fprintf(stderr, "saver: %s; the saver needs a graphical session (X11)\n", error.c_str());
    return 1;
  }
#else
  if (needsDisplay) {
    std::fprintf(stderr, "saver: built without a desktop back end; only /a runs\n");
    return 1;
  }
#endif
  return RunWithoutDisplay(start);
}
