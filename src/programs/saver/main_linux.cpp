// Program entry of the player on Linux. The package is read from the program's own file; a
// presentation is chosen by the name the program was started by. The player runs on the first
// back end of the table that can serve the run: the desktop (SDL2 on X11, also inside a screen
// locker's window), else the headless back end for what needs no display.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program_info.h"
#include "app/screen_saver.h"
#include "backends/codecs/library_decoders.h"
#include "backends/headless/headless_platform.h"
#include "backends/posix/large_page_memory.h"
#include "backends/posix/posix_password.h"
#include "backends/posix/posix_shell.h"
#include "backends/posix/settings_file_store.h"
#ifdef SAVER_HAVE_DESKTOP_BACKEND
#include "backends/gtk/gtk_panel.h"
#include "backends/linux/host_request.h"
#include "backends/linux/linux_platform.h"
#endif
#ifdef SAVER_HAVE_WEBKIT
#include "backends/webkit/webkit_movies.h"
#endif

namespace {

using saver::TStartInfo;

// The options of a screen locker's program line (backends/linux/host_request.h), for --help.
constexpr char kHostOptionsHelp[] =
    "  -root     draw into the window of $XSCREENSAVER_WINDOW (XScreenSaver), else the root\n"
    "  -window-id ID\n"
    "            draw into the window ID; a screen locker ends the saver with a signal\n";

std::string OwnProgramFile(const char* argv0) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n > 0) return std::string(path, size_t(n));
  return argv0;
}

// Every mode but password mode shows something.
bool NeedsDisplay(const TStartInfo& start) {
  return saver::IsPresentationName(start.InvokedName) ||
         saver::TScreenSaver::ModeLetter(start.Args) != "A";
}

// Configuration mode: /c, or no mode at all.
bool ShowsConfiguration(const TStartInfo& start) {
  if (saver::IsPresentationName(start.InvokedName)) return false;
  const std::string letter = saver::TScreenSaver::ModeLetter(start.Args);
  return letter != "S" && letter != "P" && letter != "A";
}

// A back end runs the player and returns its exit status, or nothing when it cannot serve this
// run (`why` then says why, for the message when no back end can).
struct TBackEnd {
  const char* Name;
  std::optional<int> (*Run)(TStartInfo& start, std::string& why);
};

#ifdef SAVER_HAVE_DESKTOP_BACKEND
std::optional<int> RunOnDesktop(TStartInfo& start, std::string& why) {
  const saver::THostRequest host =
      saver::ParseHostRequest(start.Args, std::getenv(saver::kXScreenSaverWindowVariable));
  if (!host.Error.empty()) {
    std::fprintf(stderr, "saver: %s\n", host.Error.c_str());
    return 1;
  }
  // Inside a screen locker's window the player is the full-screen saver, whatever else the
  // locker's program line says.
  if (host.Kind != saver::THostKind::None) start.Args = {"/s"};

  std::unique_ptr<saver::TLinuxPlatform> desktop = saver::TLinuxPlatform::Open(host, why);
  if (!desktop) {
    if (host.Kind == saver::THostKind::None) return std::nullopt;
    // A locker asked for its window: nothing else can serve it.
    std::fprintf(stderr, "saver: %s\n", why.c_str());
    return 1;
  }
  saver::TLinuxPlatform& platform = *desktop;
  // The configuration panel is a GTK window, loaded when first shown. A system without GTK has
  // no panel: configuration mode then shows a notice that says so instead.
  std::unique_ptr<saver::IConfigPanelView> panel;
  if (!ShowsConfiguration(start) || saver::GtkPanelAvailable()) panel = saver::AttachGtkConfigPanel(platform);
  else platform.Services().ConfigPanelMissing = saver::kGtkPanelMissing;
#ifdef SAVER_HAVE_WEBKIT
  const auto movies = saver::AttachWebKitMovies(platform);
#endif
  saver::TRandom random;
  saver::TApplication application(platform.Services(), start, random);
  platform.OnHostClose = [&application] { application.CloseForHost(); };
  return application.Run();
}
#endif

// Password mode changes nothing and shows nothing on this platform (the screen locker owns the
// password): it runs on the headless window services when no display can be opened.
std::optional<int> RunWithoutDisplay(TStartInfo& start, std::string& why) {
  if (NeedsDisplay(start)) {
    if (why.empty()) why = "built without a desktop back end; only /a runs";
    why += "; the saver needs a graphical session (X11)";
    return std::nullopt;
  }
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

const TBackEnd kBackEnds[] = {
#ifdef SAVER_HAVE_DESKTOP_BACKEND
    {"desktop", RunOnDesktop},
#endif
    {"headless", RunWithoutDisplay},
};

}  // namespace

int main(int argc, char** argv) {
  // Before any bitmap exists: full-screen bitmaps on huge pages, and kept for the next item.
  static saver::TLargePageMemory largePages;
  static saver::TPixelBlockCache pixelMemory(largePages, saver::kPlayerCachedFrom, saver::kPlayerCachedBlocks,
                                             saver::kPlayerCachedBytes);
  saver::SetPixelMemory(&pixelMemory);
  saver::SetPictureDecoders(&saver::kLibraryPictureDecoders);
  TStartInfo start;
  start.ProgramPath = OwnProgramFile(argv[0]);
  start.InvokedName = argc > 0 ? argv[0] : "";
  for (int i = 1; i < argc; ++i) start.Args.emplace_back(argv[i]);

  if (std::optional<std::string> text = saver::InformationRequest(start.Args, kHostOptionsHelp)) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  std::string why;
  for (const TBackEnd& backEnd : kBackEnds) {
    if (std::optional<int> status = backEnd.Run(start, why)) return *status;
  }
  std::fprintf(stderr, "saver: %s\n", why.c_str());
  return 1;
}
