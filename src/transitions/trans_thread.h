#pragma once
// The transition engine: `StartTransition` and the worker thread `TTransThread` that animates the
// change from what a canvas shows to a new picture, handing every canvas copy to the main thread.
//
// Shared state between the main thread and the worker (module-level, one set per program). All are
// atomics; who writes what:
//   TransAbort, TransSkip, TransNoFinalCopy: written by the main thread (StartTransition resets
//     the first two), polled by the worker after every step and while it waits;
//   TransRunning, TransThread: written on the main thread only: set by StartTransition, cleared in
//     the thread's completion, just before its completion callback. So TransRunning is true
//     exactly while a transition thread exists, and an ending thread cannot clear the state of a
//     successor (a new start first waits for its predecessor's completion);
//   TransStepCount: written by StartTransition before the worker starts, read by the worker.
#include <atomic>
#include <cstdint>
#include <functional>

#include "draw/bitmap32.h"
#include "platform/random.h"
#include "platform/thread.h"

namespace saver {

class IClock;
class ISurface;
class TMessageLoop;
class TTransThread;

extern std::atomic<bool> TransRunning;
extern std::atomic<bool> TransAbort;
extern std::atomic<bool> TransSkip;
extern std::atomic<bool> TransNoFinalCopy;
extern std::atomic<TTransThread*> TransThread;
extern std::atomic<int32_t> TransStepCount;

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

// What the engine needs of its surroundings: the loop for hand-offs and completions, the clock for
// the step clock and the reseed, and the shared random generator from which the worker's own one
// is seeded. The observers are for tools and tests; the engine copies the environment at start.
struct TTransEnvironment {
  TTransEnvironment(TMessageLoop* loop = nullptr, IClock* clock = nullptr, TRandom* random = nullptr)
      : Loop(loop), Clock(clock), Random(random) {}
  TMessageLoop* Loop = nullptr;
  IClock* Clock = nullptr;
  TRandom* Random = nullptr;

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

// Starts a transition on `canvas` (a surface's canvas layer: the engine snapshots it as the old
// picture and draws every step on it, presenting each change) towards `picture`. Effect 0, or a
// step count below 1, copies at once; any number outside 0..120 plays a random effect.
// `onComplete` runs on the main thread after the worker has ended (not for a plain copy); it is in
// place before the worker starts. A transition thread that still exists when this is called (one
// cut short and finishing) is waited for first, by servicing its hand-offs.
void StartTransition(TTransEnvironment& env, ISurface& canvas, const TBitmap32& picture,
                     int32_t effect, int32_t frameDelay, int32_t stepCount,
                     std::function<void()> onComplete = nullptr);

// The step count of the slideshow for a speed 1..10 (others are clamped into it) and the window
// width. 0 for windows narrower than 4 x speed pixels.
int32_t StepCountFor(int32_t speed, int32_t windowWidth);

class TTransThread : public TThread {
 public:
  TTransThread(const TTransEnvironment& env, int32_t effect, ISurface& canvas,
               const TBitmap32& picture, int32_t frameDelay, uint32_t seed);
  ~TTransThread() override;

  // For the family routines (worker thread).
  int32_t FEffect;
  TBitmap32 FNewPicture;
  TBitmap32 FOldPicture;
  TBitmap32 FWorkPicture;
  int32_t FFrameDelay;
  int32_t FWidth;
  int32_t FHeight;
  TRect FSrcRect;
  TRect FDstRect;
  TRandom FRandom;  // the worker's own generator

  // Synchronous copies onto the canvas, each run on the main thread:
  // canvas.CopyRect(FDstRect, <picture>, FSrcRect), stretched when the sizes differ.
  void CopyFromNew();
  void CopyFromOld();
  void CopyFromWork();

  // The pacing loop. Every pass of a family's loop that reaches its drawing stage begins with
  // BeginStep (it counts the step for tracers and, on the first pass, starts the step clock).
  // WaitNextStep is the wait between steps: until FFrameDelay ms have passed since the step clock,
  // or the transition is cut short; then it restarts the step clock. A delay of 0 or less never
  // sleeps. ShouldStop: TransAbort or TransSkip is set.
  void BeginStep();
  void WaitNextStep();
  static bool ShouldStop();

  // The step in progress (0 before the first BeginStep). Worker thread.
  int32_t StepNumber() const { return FStep; }

  // The completion callback, attached by StartTransition; may be replaced on the main thread while
  // the thread runs. (The thread's OnTerminate belongs to the engine: it clears the shared state
  // and then calls this.)
  std::function<void()> OnComplete;

  void RequestStop() override;

 protected:
  void Execute() override;

 private:
  void CopyFrom(const TBitmap32& source, TTransCopyOp op, bool final);
  void ReportStepDone();
  void Completed();  // main thread
  TTransEnvironment FEnv;
  ISurface& FCanvas;
  IClock& FClock;
  uint32_t FStepClock = 0;
  int32_t FStep = 0;
  int32_t FStepReported = 0;
  int32_t FCopies = 0;
  bool FFailed = false;
  bool FFinalCopy = false;
  bool FTraced = false;
};

// The family routines, one per family (worker thread). Each reads TransStepCount when it sets up.
void PlaySlide(TTransThread& t, int32_t kind);        // effects 1-22
void PlayUnfold(TTransThread& t, int32_t kind);       // effects 23-64 (kind = effect - 22)
void PlayLineDrop(TTransThread& t, int32_t kind);     // effects 65-68
void PlayBoxOut(TTransThread& t);                     // effect 69
void PlayBoxIn(TTransThread& t);                      // effect 70
void PlayEllipse(TTransThread& t, int32_t kind);      // effects 71-76
void PlayPolygon(TTransThread& t, int32_t kind);      // effects 77-95
void PlayRandomShapes(TTransThread& t, int32_t kind); // effects 96-100
void PlaySweepInOut(TTransThread& t, int32_t kind);   // effects 101-102
void PlayZoom(TTransThread& t, int32_t kind);         // effects 103-114
void PlayFade(TTransThread& t, int32_t kind);         // effects 115-116
void PlayFadeUnfold(TTransThread& t, int32_t kind);   // effects 117-120

constexpr int32_t kEffectCount = 120;

// Plays effect 1..120 with its family routine (worker thread).
void PlayEffect(TTransThread& t, int32_t effect);

// The effect names of the configuration panel's list, by number 1..120 (index 0 is empty).
extern const char* const kEffectNames[121];

}  // namespace saver
