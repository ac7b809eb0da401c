// The desktop back end assembled (what it implements: linux_platform.h).
#include "backends/linux/linux_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "backends/freetype/freetype_font_engine.h"
#include "backends/posix/settings_file_store.h"

namespace saver {

namespace {

// The run whose work files go when its display does.
TLinuxPlatform* gDisplayOwner = nullptr;

void RemoveWorkFiles() {
  if (gDisplayOwner) gDisplayOwner->WorkFolder.reset();
}

// SDL opens an X input method for composed text as its video starts, and the local one reads the
// locale's whole Compose table (some 20 ms of every start); the saver reads no text. While SDL
// starts, XMODIFIERS names an input method that no server offers, so that the open finds none at
// once; the variable is then put back as it was, for the programs the saver starts and for the
// configuration panel's toolkit.
class TNoInputMethod {
 public:
  TNoInputMethod() {
    if (const char* value = std::getenv(kVariable)) FSaved = value;
    setenv(kVariable, "@im=slideshow-saver-reads-no-text", 1);
  }
  ~TNoInputMethod() {
    if (FSaved) setenv(kVariable, FSaved->c_str(), 1);
    else unsetenv(kVariable);
  }
  TNoInputMethod(const TNoInputMethod&) = delete;
  TNoInputMethod& operator=(const TNoInputMethod&) = delete;

 private:
  static constexpr const char* kVariable = "XMODIFIERS";
  std::optional<std::string> FSaved;
};

}  // namespace

void PrepareSdlHints() {
  // Without a GPU, SDL's default GL-backed window surface manages about 20 full-HD presents a
  // second; the plain X11 path (XShm) several times that.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Quit signals are ours: they must close the saver through its close sequence.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL would hold the session's screen saver off as soon as its video starts; the saver does so
  // only while it runs full screen (SetScreenSaverRunning).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click on a window that is not focused is still a click (it ends the saver).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Preview and embedding draw into X windows by id.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

std::unique_ptr<TLinuxPlatform> TLinuxPlatform::Open(const THostRequest& host, std::string& error) {
  std::unique_ptr<TLinuxPlatform> platform(new TLinuxPlatform());
  platform->X = TX11Display::Open(error);
  if (!platform->X) return nullptr;
  if (host.Kind == THostKind::Window) {
    TRect rect;
    if (!platform->X->WindowRect(host.Window, rect)) {
      char id[32];
      std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(host.Window));
      error = std::string("window ") + id + " does not exist";
      return nullptr;
    }
  }
  PrepareSdlHints();
  {
    const TNoInputMethod noInputMethod;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL's video: ") + SDL_GetError();
      return nullptr;
    }
  }
  // SDL's own X error handler ends the process on any error; a host may destroy its window while
  // we draw into it. A lost display ends the run as a close does: no work file stays.
  InstallXErrorHandler();
  gDisplayOwner = platform.get();
  OnDisplayLoss(RemoveWorkFiles);
  // Raw X events reach us too: the destruction of a host's window is one SDL does not report.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_StopTextInput();

  TLinuxPlatform& p = *platform;
  p.Windows = std::make_unique<TSdlWindowServices>(*p.X, p.Events, host);
  p.Desktop = std::make_unique<TLinuxDesktop>(*p.X, *p.Windows);
  p.Settings = std::make_unique<TSettingsFileStore>(TSettingsFileStore::DefaultPath());
  p.WorkFolder = CreatePrivateWorkFolder();
  try {
    p.Fonts = CreateFreeTypeFontEngine();
  } catch (const std::exception&) {
    // Without fonts the captions are skipped like any optional content.
  }
  p.Dialogs = std::make_unique<TSdlDialogs>(p.Windows.get(), p.Fonts.get());
  p.Media = std::make_unique<TMpvMedia>(p.Loop, *p.Windows);
  TLinuxPlatform* self = platform.get();
  p.Windows->OnHostGone = [self] {
    if (self->OnHostClose) self->OnHostClose();
  };
  p.Events.OnQuitSignal = [self] {
    if (self->OnHostClose) self->OnHostClose();
  };
  p.Events.InstallQuitSignals();

  p.FServices.Clock = &p.Clock;
  p.FServices.Loop = &p.Loop;
  p.FServices.Windows = p.Windows.get();
  p.FServices.Desktop = p.Desktop.get();
  p.FServices.Dialogs = p.Dialogs.get();
  p.FServices.Shell = &p.Shell;
  p.FServices.Password = &p.Password;
  p.FServices.Settings = p.Settings.get();
  p.FServices.WorkFolder = p.WorkFolder.get();
  p.FServices.Fonts = p.Fonts.get();
  p.FServices.Media = p.Media.get();
  return platform;
}

TLinuxPlatform::~TLinuxPlatform() {
  if (gDisplayOwner == this) gDisplayOwner = nullptr;
  const bool video = Windows != nullptr;
  Media.reset();
  Dialogs.reset();
  Desktop.reset();
  Windows.reset();
  if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  Events.SetDisplay(nullptr);
}

}  // namespace saver
