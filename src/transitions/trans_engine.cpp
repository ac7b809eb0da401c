#include "transitions/trans_engine.h"

#include <stdexcept>

#include "platform/clock.h"
#include "platform/window.h"
#include "runtime/message_loop.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {

// A full 32-bit draw from the shared generator (NextDouble is the raw state over 2^32, exactly).
uint32_t DrawSeed(TRandom& random) { return uint32_t(random.NextDouble() * 4294967296.0); }

}  // namespace

TTransEngine::TTransEngine(TMessageLoop& loop, IClock& clock, TRandom* random)
    : FLoop(loop), FClock(clock), FRandom(random) {}

TTransEngine::~TTransEngine() { Stop(false); }

void TTransEngine::PlainCopy(ISurface& canvas, const TBitmap32& picture) {
  const TRect all = picture.BoundsRect();
  try {
    if (Observers.OnCopy) Observers.OnCopy(TTransCopy{0, true, TTransCopyOp::New, all, all});
    canvas.Canvas().CopyRect(all, picture, all);
    canvas.CanvasChanged(all);
  } catch (...) {
    // As in the thread: a failed copy leaves the canvas as it is and the show goes on.
  }
}

void TTransEngine::WaitForEnd() {
  if (TransThread.load() != nullptr) FLoop.PumpUntil([this] { return TransThread.load() == nullptr; });
}

void TTransEngine::Stop(bool finalCopy) {
  if (TransThread.load() == nullptr) return;
  if (finalCopy) {
    TransSkip = true;
  } else {
    TransNoFinalCopy = true;
    TransAbort = true;
  }
  WaitForEnd();
}

void TTransEngine::Start(ISurface& canvas, TBitmap32 picture, int32_t effect,
                         int32_t frameDelay, int32_t stepCount, std::function<void()> onComplete) {
  // One transition at a time. A predecessor cut short may still be making its final copy; its
  // cleanup must not run into this start, and its hand-offs need this thread, so wait for its
  // completion by servicing them rather than by joining it.
  WaitForEnd();

  if (FRandom) FRandom->SetSeed(FClock.TickCount());
  TransAbort = false;
  TransSkip = false;
  TransNoFinalCopy = false;
  TransRunning = true;
  TransStepCount = stepCount;

  // The families divide by the step count; with none (a window narrower than 4 x speed pixels)
  // the picture simply appears.
  if (effect == 0 || stepCount < 1) {
    PlainCopy(canvas, picture);
    TransRunning = false;
    return;
  }

  const uint32_t seed = FRandom ? DrawSeed(*FRandom) : FClock.TickCount();
  TTransThread* thread = nullptr;
  try {
    // The thread takes the picture over; no copy is made here.
    thread = new TTransThread(*this, effect, canvas, std::move(picture), frameDelay, stepCount, seed);
  } catch (...) {
    TransRunning = false;
    throw;
  }
  // Both are in place before the worker can end, however early it fails.
  thread->OnComplete = std::move(onComplete);
  TransThread = thread;
  thread->Start();
}

}  // namespace saver
