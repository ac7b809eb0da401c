#include "transitions/trans_thread.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/clock.h"
#include "platform/window.h"
#include "transitions/effect_table.h"

namespace saver {

TTransThread::TTransThread(TTransEngine& engine, int32_t effect, ISurface& canvas, TBitmap32 picture,
                           int32_t frameDelay, int32_t stepCount, uint32_t seed)
    : TThread(engine.Loop()),
      FEffect(effect),
      FNewPicture(std::move(picture)),
      FOldPicture(FNewPicture.Width(), FNewPicture.Height()),
      FFrameDelay(frameDelay),
      FStepCount(stepCount),
      FWidth(FNewPicture.Width()),
      FHeight(FNewPicture.Height()),
      FRandom(seed),
      FEngine(engine),
      FObservers(engine.Observers),
      FCanvas(canvas),
      FClock(engine.Clock()) {
  // The snapshot is taken here, on the main thread, while the canvas still shows the old picture.
  const TRect all{0, 0, FWidth, FHeight};
  FOldPicture.CopyRect(all, canvas.Canvas(), all);
  FTraced = bool(FObservers.OnCopy);
  FreeOnTerminate = true;
  OnTerminate = [this] { Completed(); };
}

TTransThread::~TTransThread() = default;

void TTransThread::Execute() {
  try {
    if (FEffect < 0 || FEffect > kEffectCount) FEffect = FRandom.Next(kEffectCount) + 1;
    FSrcRect = FDstRect = TRect{};
    if (FObservers.FamilyOverride) {
      FObservers.FamilyOverride(*this);
    } else {
      const TEffectInfo& info = kEffects[size_t(FEffect)];
      if (!info.Routine) throw std::out_of_range("no such effect");
      info.Routine(*this, info.Kind);
    }
    FlushCopies();
    ReportStepDone();
    if (!FEngine.TransNoFinalCopy) {
      FSrcRect = FDstRect = TRect{0, 0, FWidth, FHeight};
      CopyFrom(FNewPicture, TTransCopyOp::New, true);
      FFinalCopy = true;
    }
  } catch (...) {
    // Whatever went wrong ends the drawing, final copy included; cleanup still runs.
    FFailed = true;
    FPending.clear();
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
  if (FEngine.TransThread.compare_exchange_strong(self, nullptr)) FEngine.TransRunning = false;
  if (FObservers.Stats) *FObservers.Stats = TTransStats{FEffect, FStep, FCopies, FFailed, FFinalCopy};
  if (OnComplete) {
    auto callback = std::move(OnComplete);
    OnComplete = nullptr;
    callback();
  }
}

void TTransThread::RequestStop() {
  // The loop is ending: stop where the animation stands, without the final copy.
  FEngine.TransNoFinalCopy = true;
  FEngine.TransAbort = true;
}

void TTransThread::FlushCopies() {
  if (FPending.empty()) return;
  Synchronize([this] {
    TBitmap32& canvas = FCanvas.Canvas();
    FShown.clear();
    for (const TPendingCopy& pending : FPending) {
      const TTransCopy& copy = pending.Copy;
      if (FObservers.OnCopy) FObservers.OnCopy(copy);
      if (copy.Src.IsEmpty() || copy.Dst.IsEmpty()) continue;
      pending.Draw(canvas, copy);
      FShown.push_back(copy.Dst);
    }
    if (!FShown.empty()) FCanvas.CanvasRectsChanged(FShown);
  });
  FPending.clear();
}

void TTransThread::HandOver(TTransCopyOp op, bool final, bool now, TDrawFn draw) {
  const TTransCopy copy{FStep, final, op, FSrcRect, FDstRect};
  if (!final) ++FCopies;
  // An empty rectangle draws nothing, so it waits for no one unless an observer sees it.
  if (FTraced || !(copy.Src.IsEmpty() || copy.Dst.IsEmpty()))
    FPending.push_back(TPendingCopy{copy, std::move(draw)});
  if (now) FlushCopies();
}

void TTransThread::CopyFrom(const TBitmap32& source, TTransCopyOp op, bool final) {
  // The work picture changes from step to step, and the final copy ends the transition: those
  // are drawn at once, the others with the step.
  const bool now = final || op == TTransCopyOp::Work;
  HandOver(op, final, now, [&source](TBitmap32& canvas, const TTransCopy& copy) {
    canvas.CopyRect(copy.Dst, source, copy.Src);
  });
}

void TTransThread::ComposeOnCanvas(TComposeFn compose) {
  if (!(FSrcRect == FDstRect)) throw std::logic_error("a composed frame is not stretched");
  const TRect pictures{0, 0, FWidth, FHeight};
  HandOver(TTransCopyOp::Work, false, false,
           [compose = std::move(compose), pictures](TBitmap32& canvas, const TTransCopy& copy) {
             // What an unstretched CopyRect from a picture-sized bitmap writes.
             const TRect rect = IntersectRect(IntersectRect(copy.Dst, canvas.BoundsRect()), pictures);
             if (!rect.IsEmpty()) compose(canvas, rect);
           });
}

void TTransThread::MakeWorkPicture() { FWorkPicture = TBitmap32(FWidth, FHeight); }

void TTransThread::TakeOldAsWorkPicture() {
  FlushCopies();  // they may read the old picture
  FWorkPicture = std::move(FOldPicture);
  FOldPicture = TBitmap32();  // a moved-from bitmap keeps its size
}

void TTransThread::CopyFromNew() { CopyFrom(FNewPicture, TTransCopyOp::New, false); }
void TTransThread::CopyFromOld() { CopyFrom(FOldPicture, TTransCopyOp::Old, false); }
void TTransThread::CopyFromWork() { CopyFrom(FWorkPicture, TTransCopyOp::Work, false); }

void TTransThread::ReportStepDone() {
  FlushCopies();
  if (!FObservers.OnStepDone || FStep == 0 || FStepReported == FStep) return;
  FStepReported = FStep;
  const int32_t step = FStep;
  Synchronize([this, step] { FObservers.OnStepDone(step); });
}

void TTransThread::BeginStep() {
  ReportStepDone();
  if (FStep == 0) FStepClock = FClock.TickCount();
  ++FStep;
}

void TTransThread::WaitNextStep() {
  FlushCopies();  // the step is drawn before its wait
  if (FFrameDelay > 0) {
    // The distance between two readings of the 32-bit counter, so that its wrap does no harm.
    auto elapsed = [this] { return std::abs(int64_t(int32_t(FClock.TickCount() - FStepClock))); };
    do {
      FClock.Sleep(1);
    } while (elapsed() < FFrameDelay && !StopRequested());
  }
  FStepClock = FClock.TickCount();
}

bool TTransThread::ShouldStop() {
  FlushCopies();
  return StopRequested();
}

bool TTransThread::StopRequested() const {
  return FEngine.TransAbort.load() || FEngine.TransSkip.load();
}

}  // namespace saver
