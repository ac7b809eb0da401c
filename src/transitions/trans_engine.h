#pragma once
// The transition engine: one transition at a time, animating the change from what a canvas shows
// to a new picture on a worker thread (TTransThread) that hands every canvas copy to the main
// thread.
#include <atomic>
#include <cstdint>
#include <functional>

#include "draw/bitmap32.h"
#include "runtime/random.h"

namespace saver {

class IClock;
class ISurface;
class TMessageLoop;
class TTransThread;

// Which of the thread's bitmaps a canvas copy reads.
enum class TTransCopyOp { New, Old, Work };

// One canvas copy as the worker handed it over (rectangles before any clipping).
struct TTransCopy {
  int32_t Step = 0;     // the step during which it was handed over (1-based; 0 before the first)
  bool Final = false;   // the closing copy of the whole new picture (or the plain copy of effect 0)
  TTransCopyOp Op = TTransCopyOp::New;
  TRect Src;
  TRect Dst;
};

// What one transition did, filled in on the main thread when its thread has ended.
struct TTransStats {
  int32_t Effect = 0;     // the effect played (after the out-of-range replacement)
  int32_t Steps = 0;      // passes of the family's loop that reached their drawing stage
  int32_t Copies = 0;     // copies handed over by the family, empty ones included
  bool Failed = false;    // an exception ended the drawing
  bool FinalCopy = false; // the closing copy was made
};

// Watching a transition, for tools and tests. A transition takes a copy of them when it starts.
struct TTransObservers {
  // Main thread, inside the hand-off, before the copy is drawn. While it is set every copy is
  // handed over; otherwise a copy with an empty rectangle, which draws nothing, is not.
  std::function<void(const TTransCopy&)> OnCopy;
  // Main thread, once the canvas holds the complete frame of `step` (every copy of it made).
  std::function<void(int32_t step)> OnStepDone;
  // Filled when the thread has ended, before the completion callback (not for effect 0).
  TTransStats* Stats = nullptr;
  // Runs in place of the effect's family routine (engine tests and benchmarks).
  std::function<void(TTransThread&)> FamilyOverride;
};

class TTransEngine {
 public:
  // `random`, when given, is the shared generator: it is reseeded from the clock at every start
  // and the worker's own generator is seeded from it, so a fixed clock repeats a run.
  TTransEngine(TMessageLoop& loop, IClock& clock, TRandom* random = nullptr);
  // Stops a running transition without its final copy and waits for its end.
  ~TTransEngine();
  TTransEngine(const TTransEngine&) = delete;
  TTransEngine& operator=(const TTransEngine&) = delete;

  // Starts a transition on `canvas` (a surface's canvas layer: the engine snapshots it as the old
  // picture and draws every step on it, presenting each change) towards `picture`, with
  // `stepCount` steps at least `frameDelay` ms apart. Effect 0, or a step count below 1, copies
  // at once; any number outside 0..120 plays a random effect. `onComplete` runs on the main
  // thread after the worker has ended (not for a plain copy); it is in place before the worker
  // starts. A transition that still exists (one cut short and finishing) is waited for first, by
  // servicing its hand-offs. Every start begins with all flags clear. The transition keeps
  // `picture` for its drawing: a caller that needs it no more hands it over (std::move) and
  // spares a full-frame copy. Main thread.
  void Start(ISurface& canvas, TBitmap32 picture, int32_t effect, int32_t frameDelay,
             int32_t stepCount, std::function<void()> onComplete = nullptr);
  // Ends the running transition now and returns once its thread has ended, servicing its
  // hand-offs meanwhile: with `finalCopy` the canvas gets the whole new picture, without it the
  // canvas keeps the step it had reached. Its completion callback runs as usual. Main thread.
  void Stop(bool finalCopy);
  // Waits, servicing hand-offs, until no transition thread exists. Main thread.
  void WaitForEnd();

  TMessageLoop& Loop() { return FLoop; }
  IClock& Clock() { return FClock; }

  TTransObservers Observers;

  // The state the main thread and the worker share. Who writes what:
  //   TransAbort, TransSkip, TransNoFinalCopy: the main thread (Start clears them), and the
  //     loop's end through TTransThread::RequestStop; the worker polls them after every step and
  //     while it waits between steps.
  //   TransRunning, TransThread: the main thread only: set by Start, cleared in the thread's
  //     completion just before its callback. So TransRunning is true exactly while a transition
  //     thread exists, and an ending thread cannot clear the state of a successor (a new start
  //     first waits for its predecessor's completion).
  //   TransStepCount: the main thread, in Start before the worker starts; read by tools.
  std::atomic<bool> TransRunning{false};
  std::atomic<bool> TransAbort{false};
  std::atomic<bool> TransSkip{false};
  std::atomic<bool> TransNoFinalCopy{false};
  std::atomic<TTransThread*> TransThread{nullptr};
  std::atomic<int32_t> TransStepCount{0};

 private:
  void PlainCopy(ISurface& canvas, const TBitmap32& picture);
  TMessageLoop& FLoop;
  IClock& FClock;
  TRandom* FRandom;
};

// The step count of the slideshow for a speed 1..10 (others are clamped into it) and the window
// width. 0 for windows narrower than 4 x speed pixels.
int32_t StepCountFor(int32_t speed, int32_t windowWidth);

}  // namespace saver
