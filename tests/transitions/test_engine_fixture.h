#pragma once
// What the engine tests share: a headless run-time and an engine, a surface whose canvas shows the old picture, and
// small families of the tests' own, written against the same members the real families use.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_windows.h"
#include "runtime/random.h"
#include "transitions/trans_engine.h"
#include "transitions/trans_thread.h"
#include "transitions/trans_trace.h"

namespace saver::testing {

// Sweeps the new picture in from the left, one column band per step, with the pacing loop of the
// strip families: step, leave when done or cut short, wait, repeat.
inline void SweepFamily(TTransThread& t) {
  const int32_t n = t.FStepCount;
  for (int32_t k = 0; k < n; ++k) {
    t.BeginStep();
    t.FSrcRect = t.FDstRect = TRect{t.FWidth * k / n, 0, t.FWidth * (k + 1) / n, t.FHeight};
    t.CopyFromNew();
    if (k == n - 1 || t.ShouldStop()) break;
    t.WaitNextStep();
  }
}

// Copies one column of the new picture per step, never an empty one: every step wakes the main
// thread, however many steps there are.
inline void ColumnFamily(TTransThread& t) {
  const int32_t n = t.FStepCount;
  for (int32_t k = 0; k < n; ++k) {
    t.BeginStep();
    t.FSrcRect = t.FDstRect = TRect{k % t.FWidth, 0, k % t.FWidth + 1, t.FHeight};
    t.CopyFromNew();
    if (k == n - 1 || t.ShouldStop()) break;
    t.WaitNextStep();
  }
}

struct EngineFixture : ::testing::Test {
  static constexpr int32_t kW = 40, kH = 30;
  THeadlessRuntime runtime{1000};
  THeadlessClock& clock = runtime.Clock;
  TMessageLoop& loop = runtime.Loop;
  TRandom random{7};
  THeadlessSurface surface;
  TTransStats stats;
  std::unique_ptr<TTransEngine> engine;
  TBitmap32 oldPicture = TestPicture(kW, kH, 0);
  TBitmap32 newPicture = TestPicture(kW, kH, 1);

  EngineFixture() {
    UseClock(clock);
    surface.SetSize(kW, kH);
    surface.Canvas() = oldPicture;
  }
  ~EngineFixture() override {
    // Never leave a live worker behind for the next test.
    engine->WaitForEnd();
  }
  // A fresh engine on `engineClock` (the race tests also run on the wall clock).
  void UseClock(IClock& engineClock) {
    engine = std::make_unique<TTransEngine>(loop, engineClock, &random);
    engine->Observers.Stats = &stats;
    engine->Observers.FamilyOverride = SweepFamily;
  }
  void Start(int32_t effect, int32_t steps, int32_t frameDelay = 0,
             std::function<void()> onComplete = nullptr) {
    engine->Start(surface, newPicture, effect, frameDelay, steps, std::move(onComplete));
  }
  void RunToEnd() { engine->WaitForEnd(); }
};

}  // namespace saver::testing
