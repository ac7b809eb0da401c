#pragma once
// What the engine tests share: a headless loop, a surface whose canvas shows the old picture, and
// small families of the tests' own, written against the same members the real families use.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_events.h"
#include "platform/headless/headless_windows.h"
#include "platform/message_loop.h"
#include "platform/random.h"
#include "transitions/trans_thread.h"
#include "transitions/trans_trace.h"

namespace saver::testing {

// Sweeps the new picture in from the left, one column band per step, with the pacing loop of the
// strip families: step, leave when done or cut short, wait, repeat.
inline void SweepFamily(TTransThread& t) {
  const int32_t n = TransStepCount.load();
  for (int32_t k = 0; k < n; ++k) {
    t.BeginStep();
    t.FSrcRect = t.FDstRect = TRect{t.FWidth * k / n, 0, t.FWidth * (k + 1) / n, t.FHeight};
    t.CopyFromNew();
    if (k == n - 1 || TTransThread::ShouldStop()) break;
    t.WaitNextStep();
  }
}

// Copies one column of the new picture per step, never an empty one: every step wakes the main
// thread, however many steps there are.
inline void ColumnFamily(TTransThread& t) {
  const int32_t n = TransStepCount.load();
  for (int32_t k = 0; k < n; ++k) {
    t.BeginStep();
    t.FSrcRect = t.FDstRect = TRect{k % t.FWidth, 0, k % t.FWidth + 1, t.FHeight};
    t.CopyFromNew();
    if (k == n - 1 || TTransThread::ShouldStop()) break;
    t.WaitNextStep();
  }
}

inline void ResetEngineState() {
  TransRunning = false;
  TransAbort = false;
  TransSkip = false;
  TransNoFinalCopy = false;
  TransStepCount = 64;
}

struct EngineFixture : ::testing::Test {
  static constexpr int32_t kW = 40, kH = 30;
  THeadlessClock clock{1000};
  THeadlessEvents events{clock};
  TMessageLoop loop{clock, events};
  TRandom random{7};
  THeadlessSurface surface;
  TTransEnvironment env;
  TTransStats stats;
  TBitmap32 oldPicture = TestPicture(kW, kH, 0);
  TBitmap32 newPicture = TestPicture(kW, kH, 1);

  EngineFixture() {
    clock.LinkToLoop(loop);
    env.Loop = &loop;
    env.Clock = &clock;
    env.Random = &random;
    env.Stats = &stats;
    env.FamilyOverride = SweepFamily;
    ResetEngineState();
    surface.SetSize(kW, kH);
    surface.Canvas() = oldPicture;
  }
  ~EngineFixture() override {
    // Never leave a live worker behind for the next test.
    loop.PumpUntil([] { return TransThread.load() == nullptr; });
  }
  void Start(int32_t effect, int32_t steps, int32_t frameDelay = 0,
             std::function<void()> onComplete = nullptr) {
    StartTransition(env, surface, newPicture, effect, frameDelay, steps, std::move(onComplete));
  }
  void RunToEnd() { loop.PumpUntil([] { return TransThread.load() == nullptr; }); }
};

}  // namespace saver::testing
