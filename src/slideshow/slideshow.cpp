/*
 * Binds the show's timers and media player to their handlers, and holds the calls that stop, pause
 * or release a show. The platform's message loop, the package and the settings must be ready
 * before construction, which already reads them.
 */
#include "slideshow/slideshow.h"

#include "platform/desktop.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "runtime/message_loop.h"
#include "transitions/trans_engine.h"

namespace saver {

TSlideshow::TSlideshow(TPlatform& platform, TRandom& random, TTransEngine& engine,
                       TPackage& package, TSettings& settings, TShowMode mode, TShowHost host,
                       TSlideshowHooks hooks)
    : Timer(*platform.Loop, 5000),
      FlashTimer(*platform.Loop, 100),
      GifTimer(*platform.Loop, 1000),
      PresPanelHideTimer(*platform.Loop, 5000),
      MPlay(platform.Media, "MPlay"),
      FPlatform(platform),
      FRandom(random),
      FEngine(engine),
      FPackage(package),
      FSettings(settings),
      FMode(mode),
      FHost(std::move(host)),
      FHooks(std::move(hooks)) {
  // The handlers capture this, so the object must stay at its address while they can be called.
  Timer.OnTimer = [this] { TimerTimer(); };
  FlashTimer.OnTimer = [this] { FlashTimerTimer(); };
  MPlay.OnNotify = [this] { MPlayNotify(); };
  GifTimer.OnTimer = [this] { GifTimerTimer(); };
  PresPanelHideTimer.OnTimer = [this] { PresPanelHideTimerTimer(); };
  ExitLink = FPackage.Strings.Strings[kStringExitAddress];
  Timer.SetInterval(DisplayInterval());
}

TSlideshow::~TSlideshow() = default;

void TSlideshow::Halt() {
  // RestartTimer checks this flag and returns, so a transition ending after the halt does not
  // start the timer again.
  FHalted = true;
  Timer.SetEnabled(false);
  StopGif();
  FlashTimer.SetEnabled(false);
  PresPanelHideTimer.SetEnabled(false);
  if (PresPanel) PresPanel->Hide();
}

void TSlideshow::ReleasePictures() {
  // The animation stops before its bitmaps are emptied.
  StopGif();
  BackgroundBitmap = TBitmap32();
  GifBackground = TBitmap32();
  BackgroundPicture.reset();
  LogoBitmap = TBitmap32();
  DecodedPicture = TBitmap32();
  CurrentMask.reset();
  FSecond = nullptr;
  DisplaySurface = nullptr;
}

// Only the item timer stops; the Flash, GIF and panel timers are left as they are.
void TSlideshow::Suspend() {
  SuspendedFlag = true;
  Timer.SetEnabled(false);
}

void TSlideshow::Resume() {
  Timer.SetEnabled(true);
  SuspendedFlag = false;
}

}  // namespace saver
