// Flash movies and videos: shown at once over the background, without a caption or a transition,
// in the display panel, placed by the item's size mode from the movie's own size. A video plays
// on MPlay and its end moves the show on; a Flash movie plays in a movie player and FlashTimer
// watches for its stop.

#include "package/movie_header.h"
#include "platform/desktop.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "slideshow/display_panel.h"
#include "slideshow/slideshow.h"
#include "text/file_names.h"

namespace saver {

namespace {

// A Flash item whose end is watched stays at most this long (its display time then).
constexpr int32_t kFlashLongestSeconds = 86400;
// The Flash item's Duration that shows it for "Seconds" without watching its end.
constexpr int32_t kFlashDurationUnwatched = -2;

}  // namespace

void TSlideshow::ShowMovieBackground(TBitmap32& frame) {
  DrawLogo(frame);
  if (SecondSurface()) {
    SecondSurface()->Bitmap().Draw(0, 0, frame);
    SecondSurface()->Repaint();
  }
  MainSurface().Bitmap().Draw(0, 0, frame);
  MainSurface().Repaint();
}

void TSlideshow::PlaceDisplayPanel(int32_t mode, const TRect& movie) {
  const TRect screen = FPlatform.Desktop->ScreenRect();
  PanelBounds = DisplayPanelBounds(mode, movie, screen.Width(), screen.Height(), FRandom);
}

void TSlideshow::LoadFlash(int32_t index, int32_t sizeMode, const std::string& workFile) {
  FlashControl.reset();
  FlashControl = FPlatform.Movies->CreateMoviePlayer();
  FlashControl->SetVisible(true);
  FlashControl->SetMovie(workFile);
  if (FSettings.ExitMouseMove) PanelEnabled = false;
  FlashControl->SetInputEnabled(PanelEnabled);
  const TMovieFrameSize size = ReadSwfFrameSize(FlashControl->Movie());
  PlaceDisplayPanel(sizeMode, TRect{0, 0, size.Width, size.Height});
  FlashControl->SetBounds(PanelBounds);
  PanelVisible = true;
  FlashShowing = true;
  TSCPictureEntry& entry = FPackage.Pictures[size_t(index)];
  if (entry.Duration != kFlashDurationUnwatched) FlashTimer.SetEnabled(true);
  // Watched to its end, a movie stays until it stops. The unwatched one keeps "Seconds": it is
  // never watched, and a day of it would stall the show.
  if (entry.Duration < 0 && entry.Duration != kFlashDurationUnwatched) entry.Duration = kFlashLongestSeconds;
  CurrentPicture = -1;
  CurrentItem = index;
  FSettings.DesktopStart = false;
  // The movie's sound follows the videos' (MuteVideo) and the user's silence (Mute).
  FlashControl->SetMuted(FPackage.Fixed.MuteVideo || FSettings.Mute);
  FlashControl->Play();
}

void TSlideshow::FlashTimerTimer() {
  if (!FlashShowing || !FlashControl || FlashControl->IsPlaying()) return;
  // The movie has stopped: the show moves on at once.
  Timer.SetInterval(1);
  Timer.SetEnabled(true);
  MainSurface().Repaint();
  if (SecondSurface()) SecondSurface()->Repaint();
}

void TSlideshow::CloseAndStopFlash() {
  if (FlashControl) {
    FlashControl->Stop();
    FlashControl->SetPlaying(false);
    FlashControl->SetVisible(false);
    FlashControl->SetMovie("none");
  }
  PanelVisible = false;
  FlashShowing = false;
  FlashTimer.SetEnabled(false);
}

void TSlideshow::LoadVideo(int32_t index, int32_t sizeMode, const std::string& workFile) {
  MPlay.Close();
  MPlay.FileName = workFile;
  MPlay.Open();
  PanelEnabled = false;
  try {
    PlaceDisplayPanel(sizeMode, MPlay.Device()->DisplayRect());
    // The video is stretched to the whole panel.
    MPlay.Device()->SetDisplayRect(PanelBounds);
    if (FPackage.Fixed.MuteVideo) MPlay.SetVolume(0);
    MPlay.Play();
  } catch (...) {
    // A video that does not play leaves nothing over the show: its device goes, and the panel
    // the device drew in with it, before the work file is removed.
    MPlay.Close();
    throw;
  }
  PanelVisible = true;
  Timer.SetEnabled(false);
  VideoPlaying = true;
  CurrentPicture = -1;
  CurrentItem = index;
  FSettings.DesktopStart = false;
}

void TSlideshow::MPlayNotify() {
  const TMediaStatus status = MPlay.LastStatus;
  const bool failed = status == TMediaStatus::Failure;
  // A play superseded or aborted was ended on purpose; its end is not the video's.
  if (status != TMediaStatus::Successful && !failed) return;
  if (!VideoPlaying) {
    MPlay.Close();
    return;
  }
  const int32_t n = int32_t(FPackage.Pictures.size());
  if (n == 1) {
    // A single video plays for ever; one that cannot play stays as it is rather than retrying
    // without pause.
    if (failed) return;
    MPlay.Rewind();
    MPlay.Play();
    return;
  }
  // The next item: at once after the video's end, after the usual time when the video could not
  // play (so that a show of videos on a machine without sound does not race through them).
  const std::string file = MPlay.FileName;
  MPlay.Close();
  PanelVisible = false;
  RemoveFileQuietly(file);
  Timer.SetInterval(failed ? DisplayInterval() : 1);
  Timer.SetEnabled(true);
  VideoPlaying = false;
}

void TSlideshow::StopVideo() {
  MPlay.Close();
  PanelVisible = false;
  VideoPlaying = false;
  RemoveFileQuietly(MPlay.FileName);
}

}  // namespace saver
