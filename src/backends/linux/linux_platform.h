#pragma once
// The desktop back end assembled: the real clock, SDL's event loop and windows over X11, SDL
// dialogs, FreeType text, media players on libmpv, and the POSIX services (per-user settings
// file, private work folder, xdg-open, the screen locker's password services).
//
// Implements:
//  [x] TPlatform with every member filled
//  [x] SDL set up for a software back buffer (no GL: without a GPU full-HD presents crawl), no
//      signal handlers of its own, the session's screen saver left alone until the saver runs
//  [x] quit signals and the loss of a host window reported to the caller (OnHostClose)
#include <functional>
#include <memory>
#include <string>

#include "backends/linux/host_request.h"
#include "backends/linux/linux_desktop.h"
#include "backends/linux/sdl_dialogs.h"
#include "backends/linux/sdl_events.h"
#include "backends/linux/sdl_windows.h"
#include "backends/linux/x11_display.h"
#include "backends/mpv/mpv_media.h"
#include "backends/posix/posix_password.h"
#include "backends/posix/posix_shell.h"
#include "backends/posix/work_folder.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "runtime/message_loop.h"
#include "runtime/steady_clock.h"

namespace saver {

class TLinuxPlatform {
 public:
  // Null when the display cannot be opened or SDL's video cannot start, or when `host` names a
  // window that does not exist; `error` then says why.
  static std::unique_ptr<TLinuxPlatform> Open(const THostRequest& host, std::string& error);
  ~TLinuxPlatform();
  TLinuxPlatform(const TLinuxPlatform&) = delete;
  TLinuxPlatform& operator=(const TLinuxPlatform&) = delete;

  TPlatform& Services() { return FServices; }

  // The run must end without asking the user: a quit signal, or a host destroyed the window the
  // saver draws into. Called on the main thread from inside the loop; the handler posts its work.
  std::function<void()> OnHostClose;

  std::unique_ptr<TX11Display> X;
  TSteadyClock Clock;
  TSdlEvents Events{Clock};
  TMessageLoop Loop{Clock, Events};
  std::unique_ptr<TSdlWindowServices> Windows;
  std::unique_ptr<TLinuxDesktop> Desktop;
  std::unique_ptr<TSdlDialogs> Dialogs;
  TPosixShell Shell;
  TPosixPasswordServices Password;
  std::unique_ptr<TSettingsStore> Settings;
  std::unique_ptr<IWorkFolder> WorkFolder;
  std::unique_ptr<TFontEngine> Fonts;
  std::unique_ptr<TMpvMedia> Media;

 private:
  TLinuxPlatform() = default;
  TPlatform FServices;
};

// Puts SDL's hints in place before its video starts (also for tools that open SDL windows of
// their own, such as the benchmarks).
void PrepareSdlHints();

}  // namespace saver
