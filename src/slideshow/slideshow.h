#pragma once
// TSlideshow: what runs the show of the full-screen saver and its preview. The timers, the item
// order, loading, fitting and composing each item, GIF animation, the background, the mask, logo
// and caption overlays, the exit decision and the exit banner. It is given the platform, the
// package, the settings and the transition engine by the main form, which hosts it and keeps the
// mode, start-up and the close sequence. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "package/display_values.h"
#include "package/package_reader.h"
#include "pictures/gif_animation.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "runtime/random.h"
#include "runtime/timer.h"
#include "settings/settings.h"
#include "slideshow/pres_panel.h"
#include "slideshow/slideshow_hooks.h"
#include "sound/media_player.h"

namespace saver {

class ISurface;
class IMoviePlayer;
class IForm;
class TTransEngine;

// How the show runs.
struct TShowMode {
  bool Preview = false;       // inside a host window: the package's preview picture only
  bool Presentation = false;  // a stand-alone presentation: ended by Escape alone
};

// What the show asks of the form that hosts it.
struct TShowHost {
  // The system's password check before the saver ends; true when it may end.
  std::function<bool()> VerifyPassword;
  // Shows or hides the system cursor through the form's cursor state.
  std::function<void(bool)> SetCursorShown;
};

class TSlideshow {
 public:
  TSlideshow(TPlatform& platform, TRandom& random, TTransEngine& engine, TPackage& package,
             TSettings& settings, TShowMode mode, TShowHost host, TSlideshowHooks hooks = {});
  ~TSlideshow();
  TSlideshow(const TSlideshow&) = delete;
  TSlideshow& operator=(const TSlideshow&) = delete;

  // ---- Start and end (slideshow.cpp) ----
  // The first item, the first LoadImage and the timer; `second` is the second monitor's surface
  // when the show uses one.
  void StartSlideshow(ISurface* second);
  // The show's part of the close: timers off, the GIF animation gone, and nothing that a running
  // transition's completion would still start. Resources stay until ReleasePictures.
  void Halt();
  // Frees the bitmaps the show keeps from start to close (the close sequence does this).
  void ReleasePictures();
  // The password check pauses the show: the hook ignores input and the timer is off.
  void Suspend();
  void Resume();
  // Preview mode: the package's preview picture, stretched over the window.
  void LoadPreviewImage();

  TTimer Timer;
  TTimer FlashTimer;
  TTimer GifTimer;
  TTimer PresPanelHideTimer;

  bool FirstPicture = false;
  bool SuspendedFlag = false;
  TPoint ReferencePoint;
  // The address opened when the window closes: the exit address, or F1's.
  std::string ExitLink;

  // ---- Image loading and fitting (load_image.cpp, background.cpp, fitting.cpp) ----
  // The background of the show: a copy of the desktop is taken at once, a gradient and background
  // picture are painted when first needed (Background).
  void PrepareBackground();
  void DrawBackgroundPicture(TBitmap32& canvas, int32_t w, int32_t h, int32_t mode,
                             const TBitmap32& picture);
  // New colours or style for the background before a picture, when the package asks for it.
  void RefreshBackground();
  // BackgroundBitmap, painted first if it is not up to date.
  const TBitmap32& Background();
  // Paints the background once the loop runs (after the first picture is shown), if it is not up
  // to date, so that the next item finds it ready.
  void PrepareBackgroundLater();
  void LoadImage(int32_t index, bool desktopStart);
  // The first item's frame on the screen at once; with `retain` the surface's retained bitmap
  // takes the frame afterwards.
  void ShowFirstPicture(TBitmap32& frame, int32_t W, int32_t H, bool retain);
  // The surface that receives pictures on the primary monitor, and the second monitor's.
  ISurface& MainSurface();
  ISurface* SecondSurface() { return FSecond; }
  bool NextOnPrimary = false;
  ISurface* DisplaySurface = nullptr;  // the surface of the latest picture
  TBitmap32 BackgroundBitmap;
  std::unique_ptr<TBitmap32> BackgroundPicture;
  TBitmap32 DecodedPicture;
  std::unique_ptr<TBitmap32> CurrentMask;
  TBitmap32 GifBackground;
  TRect PictureRect;
  bool IsGifItem = false;
  int32_t CurrentPicture = -1;
  int32_t CurrentItem = -1;
  bool FlashShowing = false;
  bool VideoPlaying = false;

  // ---- Sequencing and timing (sequencing.cpp) ----
  void TimerTimer();
  void ChooseNextCounter();
  void RestartTimer();
  int32_t RandomEffect(const std::string& selection);
  // The time the current item stays: its own duration, or the "Seconds" setting, in ms.
  int32_t DisplayInterval() const;
  int32_t ItemCounter = -1;
  int32_t PreviousCounter = -1;
  std::vector<int32_t> ItemOrder;
  bool GoBack = false;
  bool PresentationPlaying = true;

  // ---- Animated GIF (gif_items.cpp) ----
  void LoadGif();
  void AnimateGif();
  void StopGif();
  void GifTimerTimer();
  std::unique_ptr<TGifAnimation> Gif;
  int32_t GifFrameIndex = 0;
  std::string GifFileName;

  // ---- Flash movies and videos (movie_items.cpp) ----
  // The frame (the background) with the logo, shown on every surface: what stays around the
  // display panel, and on screen alone when the item fails.
  void ShowMovieBackground(TBitmap32& frame);
  // The display panel's bounds for the item's size mode and the movie's natural rectangle.
  void PlaceDisplayPanel(int32_t mode, const TRect& movie);
  // The item in the work file, playing in the display panel; they throw when it cannot play.
  void LoadFlash(int32_t index, int32_t sizeMode, const std::string& workFile);
  void LoadVideo(int32_t index, int32_t sizeMode, const std::string& workFile);
  void FlashTimerTimer();
  void CloseAndStopFlash();
  // The completion handler of MPlay: the end of a video item.
  void MPlayNotify();
  // The finish: the video closed and its work file deleted.
  void StopVideo();
  TMediaPlayer MPlay;
  std::unique_ptr<IMoviePlayer> FlashControl;
  // The display panel that shows a movie or video, in the main window.
  TRect PanelBounds;
  bool PanelVisible = false;
  // Once disabled (no mouse input to the movie), the panel stays disabled for the run.
  bool PanelEnabled = true;

  // ---- Presentation controls (presentation.cpp) ----
  // The control panel's place on the screen, its form while it exists, and its actions.
  TRect PresPanelRect;
  // The caption of the picture on the primary monitor, in the main window's coordinates (empty
  // when it has none): the panel stays clear of it.
  TRect MainCaptionRect;
  void MainCaptionChanged(const TRect& caption);
  // The panel's place: centred at the bottom of the screen, or just above (or below) the
  // caption where that would cover it.
  void PlacePresPanel();
  std::unique_ptr<IForm> PresPanel;
  TPresActionStates PresActionEnabled{false, true, true, true, true};
  // A counted mouse move in a presentation: the panel shows.
  void ShowPresPanel();
  void PresPanelHideTimerTimer();
  // A left click in a presentation: a button of the panel, nothing elsewhere on it, Next outside.
  void PresentationClick(TPoint cursor);
  // The keys of a presentation: Right and Left for Next and Back, Space for Pause or Play, and
  // each action's accelerator with Alt. True when the key was one of them.
  bool PresentationKey(const TInputMessage& msg);
  // Runs an action when it is enabled.
  void Execute(TPresAction action);
  void ActPlayExecute();
  void ActPauseExecute();
  void ActBackExecute();
  void ActNextExecute();
  void ActCloseExecute();

  // ---- Wallpaper (wallpaper.cpp) ----
  // F2: the picture on screen as the desktop's wallpaper; nothing during a movie or video. Throws
  // std::runtime_error when the file or the desktop fails.
  void SetCurrentImageAsWallpaper();

  // ---- Mask and logo overlays (overlays.cpp) ----
  void LoadMask(int32_t index, TBitmap32& target);
  void LoadLogo();
  void DrawLogo(TBitmap32& frame);
  // Both return the rectangle the caption covers (its box or its shadow included); empty when
  // nothing was drawn.
  TRect DrawItemCaption(int32_t index, TBitmap32& frame);
  TRect DrawOverlayText(TBitmap32& target, const std::string& text, TColor fontColor,
                        TColor boxColor, const std::string& fontName, int32_t size,
                        int32_t style, int32_t anchor, int32_t mx, int32_t my, bool transparent,
                        bool multiLine, TCaptionShadow shadow);
  TBitmap32 LogoBitmap;

  // ---- Exit conditions and shutdown (exit.cpp) ----
  // The application-wide input hook.
  void DeactivateScrSaver(const TInputMessage& msg);
  void FinishScreenSaver(bool exit);
  void DisplayExitBanner();
  bool ExitBannerShown = false;

  const TShowMode& Mode() const { return FMode; }

 private:
  TPlatform& FPlatform;
  TRandom& FRandom;
  TTransEngine& FEngine;
  TPackage& FPackage;
  TSettings& FSettings;
  TShowMode FMode;
  TShowHost FHost;
  TSlideshowHooks FHooks;
  ISurface* FSecond = nullptr;
  bool FHalted = false;
  // The background's state: made at all (PaintBackground), and painted with the latest colours.
  void PaintBackground();
  void RepaintBackground();
  bool FBackgroundPrepared = false;
  bool FBackgroundOutdated = false;
};

}  // namespace saver
