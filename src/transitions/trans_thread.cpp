#include "transitions/trans_thread.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/window.h"

namespace saver {

std::atomic<bool> TransRunning{false};
std::atomic<bool> TransAbort{false};
std::atomic<bool> TransSkip{false};
std::atomic<bool> TransNoFinalCopy{false};
std::atomic<TTransThread*> TransThread{nullptr};
std::atomic<int32_t> TransStepCount{64};

namespace {

// The whole picture onto the canvas at once, on the calling thread: effect 0, or no steps to play.
void PlainCopy(const TTransEnvironment& env, ISurface& canvas, const TBitmap32& picture) {
  const TRect all = picture.BoundsRect();
  try {
    if (env.OnCopy) env.OnCopy(TTransCopy{0, true, TTransCopyOp::New, all, all});
    canvas.Canvas().CopyRect(all, picture, all);
    canvas.CanvasChanged(all);
  } catch (...) {
    // As in the thread: a failed copy leaves the canvas as it is and the show goes on.
  }
}

// A full 32-bit draw from the shared generator (NextDouble is the raw state over 2^32, exactly).
uint32_t DrawSeed(TRandom& random) { return uint32_t(random.NextDouble() * 4294967296.0); }

}  // namespace

void StartTransition(TTransEnvironment& env, ISurface& canvas, const TBitmap32& picture,
                     int32_t effect, int32_t frameDelay, int32_t stepCount,
                     std::function<void()> onComplete) {
  if (!env.Loop || !env.Clock) throw std::invalid_argument("transition environment incomplete");
  // One transition at a time. A predecessor cut short may still be making its final copy; its
  // cleanup must not run into this start, and its hand-offs need this thread, so wait for its
  // completion by servicing them rather than by joining it.
  if (TransThread.load() != nullptr)
    env.Loop->PumpUntil([] { return TransThread.load() == nullptr; });

  if (env.Random) env.Random->SetSeed(env.Clock->TickCount());
  TransAbort = false;
  TransSkip = false;
  TransRunning = true;
  TransStepCount = stepCount;

  // The families divide by the step count; with none (a window narrower than 4 x speed pixels)
  // the picture simply appears.
  if (effect == 0 || stepCount < 1) {
    PlainCopy(env, canvas, picture);
    TransRunning = false;
    return;
  }

  const uint32_t seed = env.Random ? DrawSeed(*env.Random) : env.Clock->TickCount();
  TTransThread* thread = nullptr;
  try {
    // The thread copies the picture itself; no second temporary copy is made here.
    thread = new TTransThread(env, effect, canvas, picture, frameDelay, seed);
  } catch (...) {
    TransRunning = false;
    throw;
  }
  // Both are in place before the worker can end, however early it fails.
  thread->OnComplete = std::move(onComplete);
  TransThread = thread;
  thread->Start();
}

TTransThread::TTransThread(const TTransEnvironment& env, int32_t effect, ISurface& canvas,
                           const TBitmap32& picture, int32_t frameDelay, uint32_t seed)
    : TThread(*env.Loop),
      FEffect(effect),
      FNewPicture(picture),
      FOldPicture(picture.Width(), picture.Height()),
      FWorkPicture(picture.Width(), picture.Height()),
      FFrameDelay(frameDelay),
      FWidth(picture.Width()),
      FHeight(picture.Height()),
      FRandom(seed),
      FEnv(env),
      FCanvas(canvas),
      FClock(*env.Clock) {
  // The snapshot is taken here, on the main thread, while the canvas still shows the old picture.
  const TRect all{0, 0, FWidth, FHeight};
  FOldPicture.CopyRect(all, canvas.Canvas(), all);
  FTraced = bool(FEnv.OnCopy);
  FreeOnTerminate = true;
  OnTerminate = [this] { Completed(); };
}

TTransThread::~TTransThread() = default;

void TTransThread::Execute() {
  try {
    if (FEffect < 0 || FEffect > kEffectCount) FEffect = FRandom.Next(kEffectCount) + 1;
    FSrcRect = FDstRect = TRect{};
    if (FEnv.FamilyOverride)
      FEnv.FamilyOverride(*this);
    else
      PlayEffect(*this, FEffect);
    ReportStepDone();
    if (!TransNoFinalCopy) {
      FSrcRect = FDstRect = TRect{0, 0, FWidth, FHeight};
      CopyFrom(FNewPicture, TTransCopyOp::New, true);
      FFinalCopy = true;
    }
  } catch (...) {
    // Whatever went wrong ends the drawing, final copy included; cleanup still runs.
    FFailed = true;
    try {
      ReportStepDone();
    } catch (...) {
    }
  }
  FNewPicture = TBitmap32();
  FOldPicture = TBitmap32();
  FWorkPicture = TBitmap32();
}

void TTransThread::Completed() {
  // Only this thread's own state: a successor cannot exist yet, but the check keeps it so.
  TTransThread* self = this;
  if (TransThread.compare_exchange_strong(self, nullptr)) TransRunning = false;
  if (FEnv.Stats) *FEnv.Stats = TTransStats{FEffect, FStep, FCopies, FFailed, FFinalCopy};
  if (OnComplete) {
    auto callback = std::move(OnComplete);
    OnComplete = nullptr;
    callback();
  }
}

void TTransThread::RequestStop() {
  // The loop is ending: stop where the animation stands, without the final copy.
  TransNoFinalCopy = true;
  TransAbort = true;
}

void TTransThread::CopyFrom(const TBitmap32& source, TTransCopyOp op, bool final) {
  const TTransCopy copy{FStep, final, op, FSrcRect, FDstRect};
  if (!final) ++FCopies;
  // An empty rectangle draws nothing, so the main thread need not be woken for it.
  if (!FTraced && (copy.Src.IsEmpty() || copy.Dst.IsEmpty())) return;
  Synchronize([this, &copy, &source] {
    if (FEnv.OnCopy) FEnv.OnCopy(copy);
    FCanvas.Canvas().CopyRect(copy.Dst, source, copy.Src);
    FCanvas.CanvasChanged(copy.Dst);
  });
}

void TTransThread::CopyFromNew() { CopyFrom(FNewPicture, TTransCopyOp::New, false); }
void TTransThread::CopyFromOld() { CopyFrom(FOldPicture, TTransCopyOp::Old, false); }
void TTransThread::CopyFromWork() { CopyFrom(FWorkPicture, TTransCopyOp::Work, false); }

void TTransThread::ReportStepDone() {
  if (!FEnv.OnStepDone || FStep == 0 || FStepReported == FStep) return;
  FStepReported = FStep;
  const int32_t step = FStep;
  Synchronize([this, step] { FEnv.OnStepDone(step); });
}

void TTransThread::BeginStep() {
  ReportStepDone();
  if (FStep == 0) FStepClock = FClock.TickCount();
  ++FStep;
}

void TTransThread::WaitNextStep() {
  if (FFrameDelay > 0) {
    // The distance between two readings of the 32-bit counter, so that its wrap does no harm.
    auto elapsed = [this] { return std::abs(int64_t(int32_t(FClock.TickCount() - FStepClock))); };
    do {
      FClock.Sleep(1);
    } while (elapsed() < FFrameDelay && !ShouldStop());
  }
  FStepClock = FClock.TickCount();
}

bool TTransThread::ShouldStop() { return TransAbort.load() || TransSkip.load(); }

void PlayEffect(TTransThread& t, int32_t effect) {
  if (effect < 1 || effect > kEffectCount) throw std::out_of_range("no such effect");
  if (effect <= 22) return PlaySlide(t, effect);
  if (effect <= 64) return PlayUnfold(t, effect - 22);
  if (effect <= 68) return PlayLineDrop(t, effect - 64);
  if (effect == 69) return PlayBoxOut(t);
  if (effect == 70) return PlayBoxIn(t);
  if (effect <= 76) return PlayEllipse(t, effect - 70);
  if (effect <= 95) return PlayPolygon(t, effect - 76);
  if (effect <= 100) return PlayRandomShapes(t, effect - 95);
  if (effect <= 102) return PlaySweepInOut(t, effect - 100);
  if (effect <= 114) return PlayZoom(t, effect - 102);
  if (effect <= 116) return PlayFade(t, effect - 114);
  return PlayFadeUnfold(t, effect - 116);
}

}  // namespace saver
