// The movie players attached to the desktop back end: the main window's X window as their parent,
// the back end's X connection, work folder and loop.
#include "backends/linux/linux_platform.h"
#include "backends/webkit/webkit_movies.h"

// Last: it brings Xlib's macros.
#include <SDL_syswm.h>

namespace saver {

std::unique_ptr<TWebKitMovies> AttachWebKitMovies(TLinuxPlatform& platform) {
  TWebKitHost host;
  host.Loop = &platform.Loop;
  host.Display = platform.X->Handle();
  host.WorkFolder = platform.WorkFolder.get();
  TSdlWindowServices* windows = platform.Windows.get();
  host.ParentWindow = [windows]() -> uint64_t {
    SDL_Window* window = windows->Main().Window().Handle();
    if (!window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return uint64_t(info.info.x11.window);
  };
  TSdlEvents* events = &platform.Events;
  host.SetForeignPoll = [events](IForeignPoll* poll) { events->SetForeignPoll(poll); };
  auto movies = std::make_unique<TWebKitMovies>(std::move(host));
  platform.Services().Movies = movies.get();
  return movies;
}

}  // namespace saver
