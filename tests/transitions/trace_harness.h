#pragma once
// In-process harness for the effect tests: plays effect E at W x H with S steps on a headless loop,
// through the real engine, and returns every copy as handed over (per step, and the final one)
// and the canvas after each step.
//
//   TTraceRun run = RunTrace(5, 40, 30, 4);          // "Slide From Left", 4 steps
//   run.StepCopies[0]      // the copies of step 1 (rectangles before clipping)
//   run.Frames[3]          // the canvas after step 4
//   run.Final              // the canvas at the end (after the final copy)
//   run.From, run.To       // the pictures (TestPicture 0 and 1 unless given)
//
// A run that does not end within the watchdog's limit aborts the test program.
#include <chrono>
#include <cstdint>
#include <vector>

#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_windows.h"
#include "runtime/random.h"
#include "support/watchdog.h"
#include "transitions/trans_engine.h"
#include "transitions/trans_trace.h"

namespace saver::testing {

struct TTraceRequest {
  int32_t Effect = 1;
  int32_t Width = 40;
  int32_t Height = 30;
  int32_t Steps = 4;
  // The virtual clock's start; the engine reseeds the random generator from the clock, so this is
  // the seed of the random effects and of the random effect drawn for an out-of-range number.
  uint32_t Seed = 1000;
  bool KeepFrames = true;
  const TBitmap32* From = nullptr;  // W x H, or the built-in test picture 0
  const TBitmap32* To = nullptr;    // W x H, or the built-in test picture 1
};

struct TTraceRun {
  std::vector<TTransCopy> Copies;                  // all, in order, the final copy included
  std::vector<std::vector<TTransCopy>> StepCopies; // [k - 1]: the copies of step k
  std::vector<TTransCopy> SetupCopies;             // copies before the first step (usually none)
  std::vector<TBitmap32> Frames;                   // [k - 1]: the canvas after step k
  TBitmap32 Final;                                 // the canvas at the end
  TBitmap32 From, To;
  TTransStats Stats;

  int32_t Steps() const { return Stats.Steps; }
  // The closing copy, or nullptr when there was none.
  const TTransCopy* FinalCopy() const {
    for (const TTransCopy& c : Copies)
      if (c.Final) return &c;
    return nullptr;
  }
};

// One transition on a fresh headless run-time and engine, under a watchdog: the observer sees every
// copy and step; the canvas at the end is returned with the statistics. The clock starts at
// `seed`, which seeds the random effects.
struct TObservedRun {
  TTransStats Stats;
  TBitmap32 Final;
};

inline TObservedRun PlayObserved(const TTransTraceRequest& request,
                                 const TTransTraceObserver& observer, uint32_t seed = 1000) {
  TWatchdog watchdog(std::chrono::seconds(120), "transition trace");
  THeadlessRuntime runtime{seed};
  TRandom random;
  THeadlessSurface surface;
  TTransEngine engine(runtime.Loop, runtime.Clock, &random);
  TObservedRun run;
  run.Stats = RunTransitionTrace(engine, surface, request, observer);
  run.Final = surface.Canvas();
  return run;
}

inline TTraceRun RunTrace(const TTraceRequest& request) {
  TTraceRun run;
  run.From = request.From ? *request.From : TestPicture(request.Width, request.Height, 0);
  run.To = request.To ? *request.To : TestPicture(request.Width, request.Height, 1);

  TTransTraceRequest trace;
  trace.Effect = request.Effect;
  trace.Width = request.Width;
  trace.Height = request.Height;
  trace.Steps = request.Steps;
  trace.From = &run.From;
  trace.To = &run.To;
  TTransTraceObserver observer;
  observer.OnCopy = [&run](const TTransCopy& copy) {
    run.Copies.push_back(copy);
    if (copy.Final) return;
    if (copy.Step == 0) {
      run.SetupCopies.push_back(copy);
      return;
    }
    if (run.StepCopies.size() < size_t(copy.Step)) run.StepCopies.resize(size_t(copy.Step));
    run.StepCopies[size_t(copy.Step) - 1].push_back(copy);
  };
  if (request.KeepFrames)
    observer.OnFrame = [&run](int32_t step, const TBitmap32& canvas) {
      if (run.Frames.size() < size_t(step)) run.Frames.resize(size_t(step));
      run.Frames[size_t(step) - 1] = canvas;
    };
  TObservedRun played = PlayObserved(trace, observer, request.Seed);
  run.Stats = played.Stats;
  run.Final = std::move(played.Final);
  // Steps that handed over nothing still have their (empty) list.
  if (run.StepCopies.size() < size_t(run.Stats.Steps)) run.StepCopies.resize(size_t(run.Stats.Steps));
  return run;
}

inline TTraceRun RunTrace(int32_t effect, int32_t width, int32_t height, int32_t steps,
                          bool keepFrames = true) {
  TTraceRequest request;
  request.Effect = effect;
  request.Width = width;
  request.Height = height;
  request.Steps = steps;
  request.KeepFrames = keepFrames;
  return RunTrace(request);
}

// The same run without the frames, for large pictures whose copies alone are checked.
// Whether every pixel in which `after` differs from `before` lies inside `rect`.
inline bool ChangesWithin(const TBitmap32& before, const TBitmap32& after, const TRect& rect) {
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x)
      if (after.Pixel(x, y) != before.Pixel(x, y) &&
          !(x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom))
        return false;
  return true;
}

inline TTraceRun RunWithoutFrames(int32_t effect, int32_t width, int32_t height, int32_t steps) {
  return RunTrace(effect, width, height, steps, false);
}

}  // namespace saver::testing
