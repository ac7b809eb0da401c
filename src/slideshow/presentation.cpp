// The presentation's controls: the panel that a mouse move shows at the bottom of the screen (or
// above the caption it would cover) and that hides again five seconds after the last move
// (unless the cursor rests on it), its five actions, a left click outside it moving on, and the
// keys that run the actions.
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/window.h"
#include "slideshow/slideshow.h"
#include "transitions/trans_engine.h"

namespace saver {

namespace {

// Next and Back let a running transition finish at once, and give it this long to do so.
constexpr uint32_t kSkipWaitMs = 50;

bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

}  // namespace

void TSlideshow::MainCaptionChanged(const TRect& caption) {
  MainCaptionRect = caption;
  if (FMode.Presentation) PlacePresPanel();
}

void TSlideshow::PlacePresPanel() {
  const TRect screen = FPlatform.Desktop->ScreenRect();
  const int32_t left = screen.Left + (screen.Width() - kPresPanelWidth) / 2;
  int32_t top = screen.Top + screen.Height() - kPresPanelHeight - kPresPanelBottomMargin;
  // The caption on the screen, with room to spare around it.
  const TRect caption = MainCaptionRect.IsEmpty()
                            ? TRect{}
                            : TRect{screen.Left + MainCaptionRect.Left - kPresPanelCaptionGap,
                                    screen.Top + MainCaptionRect.Top - kPresPanelCaptionGap,
                                    screen.Left + MainCaptionRect.Right + kPresPanelCaptionGap,
                                    screen.Top + MainCaptionRect.Bottom + kPresPanelCaptionGap};
  const auto covers = [&](int32_t y) {
    return !IntersectRect(caption, TRect{left, y, left + kPresPanelWidth, y + kPresPanelHeight}).IsEmpty();
  };
  if (covers(top)) {
    // Above the caption where the screen has room, else below it.
    if (caption.Top - kPresPanelHeight >= screen.Top) top = caption.Top - kPresPanelHeight;
    else if (caption.Bottom + kPresPanelHeight <= screen.Bottom) top = caption.Bottom;
  }
  PresPanelRect = TRect{left, top, left + kPresPanelWidth, top + kPresPanelHeight};
  if (PresPanel) PresPanel->SetBounds(PresPanelRect);
}

void TSlideshow::ShowPresPanel() {
  if (!PresPanel) {
    PresPanel = FPlatform.Windows->CreateForm(PresPanelRect);
    PresPanel->Surface().SetSize(kPresPanelWidth, kPresPanelHeight);
  }
  const TBitmap32 face = DrawPresPanel(PresActionEnabled);
  PresPanel->Surface().Bitmap().Draw(0, 0, face);
  PresPanel->Show();
  PresPanel->Surface().Repaint();
}

void TSlideshow::PresPanelHideTimerTimer() {
  PresPanelHideTimer.SetEnabled(false);
  // A cursor resting on the panel keeps it, until the next counted move starts the time again.
  if (Inside(PresPanelRect, FPlatform.Windows->CursorPos())) return;
  if (PresPanel) PresPanel->Hide();
  FHost.SetCursorShown(false);
}

void TSlideshow::PresentationClick(TPoint cursor) {
  if (!Inside(PresPanelRect, cursor)) {
    ActNextExecute();
    return;
  }
  if (!PresPanel || !PresPanel->Visible()) return;
  const auto action = PresButtonAt(TPoint{cursor.X - PresPanelRect.Left, cursor.Y - PresPanelRect.Top});
  if (action) Execute(*action);
}

bool TSlideshow::PresentationKey(const TInputMessage& msg) {
  if (msg.Msg == WM_KEYDOWN) {
    if (msg.WParam == VK_RIGHT) Execute(TPresAction::ActNext);
    else if (msg.WParam == VK_LEFT) Execute(TPresAction::ActBack);
    else if (msg.WParam == VK_SPACE) Execute(PresentationPlaying ? TPresAction::ActPause : TPresAction::ActPlay);
    else return false;
    return true;
  }
  if (msg.Msg == WM_SYSKEYDOWN) {
    for (int i = 0; i < kPresActionCount; ++i) {
      if (msg.WParam == uint32_t(PresActionInfo(TPresAction(i)).Accelerator)) {
        Execute(TPresAction(i));
        return true;
      }
    }
  }
  return false;
}

void TSlideshow::Execute(TPresAction action) {
  if (!PresActionEnabled[size_t(action)]) return;
  switch (action) {
    case TPresAction::ActPlay: ActPlayExecute(); break;
    case TPresAction::ActPause: ActPauseExecute(); break;
    case TPresAction::ActBack: ActBackExecute(); break;
    case TPresAction::ActNext: ActNextExecute(); break;
    case TPresAction::ActClose: ActCloseExecute(); break;
  }
}

void TSlideshow::ActNextExecute() {
  if (FEngine.TransRunning) {
    FEngine.TransSkip = true;
    FPlatform.Clock->Sleep(kSkipWaitMs);
  }
  Timer.SetInterval(1);
  Timer.SetEnabled(true);
}

void TSlideshow::ActBackExecute() {
  if (FEngine.TransRunning) {
    FEngine.TransSkip = true;
    FPlatform.Clock->Sleep(kSkipWaitMs);
  }
  ItemCounter = PreviousCounter;
  GoBack = true;
  ChooseNextCounter();
  Timer.SetInterval(1);
  Timer.SetEnabled(true);
}

void TSlideshow::ActPauseExecute() {
  PresentationPlaying = false;
  PresActionEnabled[size_t(TPresAction::ActPlay)] = true;
  PresActionEnabled[size_t(TPresAction::ActPause)] = false;
  Timer.SetEnabled(false);
  FEngine.TransSkip = true;
  if (PresPanel && PresPanel->Visible()) ShowPresPanel();
}

void TSlideshow::ActPlayExecute() {
  PresentationPlaying = true;
  PresActionEnabled[size_t(TPresAction::ActPlay)] = false;
  PresActionEnabled[size_t(TPresAction::ActPause)] = true;
  if (!FEngine.TransRunning) {
    Timer.SetInterval(1);
    Timer.SetEnabled(true);
  }
  if (PresPanel && PresPanel->Visible()) ShowPresPanel();
}

void TSlideshow::ActCloseExecute() {
  // The close sequence at once: no password check comes before it.
  StopGif();
  StopVideo();
  if (FHooks.StopMedia) FHooks.StopMedia();
  if (PresPanel) PresPanel->Hide();
  FPlatform.Windows->MainWindow().Close();
}

}  // namespace saver
