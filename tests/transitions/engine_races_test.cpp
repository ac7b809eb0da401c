// The races between the main thread and the transition worker: back-to-back starts, starts from a
// completion callback, failures before the first hand-off, and the loop ending mid-transition. Each
// test runs under a watchdog so that a deadlock fails instead of hanging; run them under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/watchdog.h"
#include "test_engine_fixture.h"

namespace saver::testing {
namespace {

using namespace std::chrono_literals;

// The wall clock, so that the worker really runs beside the main thread instead of in step with
// it as on the virtual clock.
class TWallClock : public IClock {
 public:
  uint64_t NowMs() override {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

struct Races : EngineFixture, ::testing::WithParamInterface<bool> {
  TWallClock wall;
  TWatchdog watchdog{60s, "transition race test"};
  Races() {
    if (GetParam()) UseClock(wall);
  }
};

// What a worker saw of the shared state while it ran: it must always find itself the running
// transition.
struct TSeen {
  std::atomic<int> Violations{0};
  std::atomic<int> Started{0};
  void Check(TTransThread& t) {
    if (t.Engine().TransThread.load() != &t || !t.Engine().TransRunning.load()) ++Violations;
  }
};

TEST_P(Races, ANewStartWaitsForAPredecessorThatIsCutShort) {
  TSeen seen;
  std::atomic<int> completed{0};
  std::vector<std::string> order;
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    ++seen.Started;
    seen.Check(t);
    ColumnFamily(t);
    seen.Check(t);
  };
  for (int i = 0; i < 100; ++i) {
    Start(1 + i % 120, 100000, i % 3, [&, i] {
      order.push_back("end " + std::to_string(i));
      ++completed;
    });
    order.push_back("started " + std::to_string(i));
    // Next pressed: the next start follows at once, while the worker may still be stepping,
    // waiting in a hand-off or making its final copy.
    engine->TransSkip = true;
  }
  RunToEnd();
  EXPECT_EQ(completed, 100);
  EXPECT_EQ(seen.Started, 100);
  EXPECT_EQ(seen.Violations, 0);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(order[size_t(2 * i)], "started " + std::to_string(i));
    EXPECT_EQ(order[size_t(2 * i + 1)], "end " + std::to_string(i));
  }
  EXPECT_FALSE(engine->TransRunning);
  // Every one ended with its final copy, the last one included.
  EXPECT_TRUE(stats.FinalCopy);
  EXPECT_EQ(surface.Canvas(), newPicture);
}

TEST_P(Races, ANewStartWaitsForAPredecessorThatRunsOn) {
  TSeen seen;
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    seen.Check(t);
    SweepFamily(t);
    seen.Check(t);
  };
  std::vector<int32_t> stepsOfFirst;
  Start(1, 12, 2, [&] { stepsOfFirst.push_back(stats.Steps); });
  Start(2, 12, 2);
  // The first one was played to its end before the second started.
  EXPECT_EQ(stepsOfFirst, std::vector<int32_t>{12});
  EXPECT_TRUE(engine->TransRunning);
  RunToEnd();
  EXPECT_EQ(stats.Steps, 12);
  EXPECT_EQ(seen.Violations, 0);
}

TEST_P(Races, AStartFromTheCompletionCallbackIsNotUndoneByTheEndingThread) {
  TSeen seen;
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    seen.Check(t);
    SweepFamily(t);
    seen.Check(t);
  };
  int chained = 0;
  int intactAfterStart = 0;
  std::function<void()> next = [&] {
    // The callback runs with the state already cleared, so the next start needs no waiting.
    EXPECT_FALSE(engine->TransRunning);
    EXPECT_EQ(engine->TransThread.load(), nullptr);
    if (++chained < 20) {
      Start(1, 3, 0, next);
      if (engine->TransThread.load() != nullptr && engine->TransRunning) ++intactAfterStart;
    }
  };
  Start(1, 3, 0, next);
  RunToEnd();
  EXPECT_EQ(chained, 20);
  EXPECT_EQ(intactAfterStart, 19);
  EXPECT_EQ(seen.Violations, 0);
  EXPECT_FALSE(engine->TransRunning);
}

TEST_P(Races, AThreadThatFailsBeforeItsFirstHandOffStillCompletes) {
  engine->Observers.FamilyOverride = [](TTransThread&) { throw std::runtime_error("no steps"); };
  int completed = 0;
  for (int i = 0; i < 200; ++i) {
    Start(1, 4, 0, [&] { ++completed; });
    // Give the worker time to end before the main thread looks again.
    if (i % 10 == 0) std::this_thread::sleep_for(1ms);
  }
  RunToEnd();
  EXPECT_EQ(completed, 200);
  EXPECT_FALSE(engine->TransRunning);
  EXPECT_TRUE(stats.Failed);
}

TEST_P(Races, EffectZeroWhileAPredecessorFinishesLeavesNoRunningState) {
  engine->Observers.FamilyOverride = ColumnFamily;
  for (int i = 0; i < 50; ++i) {
    surface.Canvas() = oldPicture;
    Start(1, 100000);
    engine->TransSkip = true;
    engine->Start(surface, oldPicture, 0, 9, 4);
    // The predecessor ended (with its final copy) before the plain copy was made.
    EXPECT_FALSE(engine->TransRunning);
    EXPECT_EQ(engine->TransThread.load(), nullptr);
    EXPECT_EQ(surface.Canvas(), oldPicture);
  }
}

TEST_P(Races, EndingTheLoopStopsARunningTransitionWithoutFinalCopy) {
  engine->Observers.FamilyOverride = ColumnFamily;
  bool completed = false;
  // The loop is told to end while the worker waits in a hand-off.
  engine->Observers.OnStepDone = [&](int32_t step) {
    if (step == 30) loop.Terminate();
  };
  loop.Post([&] { Start(1, 100000, 1, [&] { completed = true; }); });
  loop.Run();
  EXPECT_TRUE(completed);
  EXPECT_EQ(engine->TransThread.load(), nullptr);
  EXPECT_FALSE(engine->TransRunning);
  EXPECT_TRUE(engine->TransNoFinalCopy);
  EXPECT_FALSE(stats.FinalCopy);
  EXPECT_GT(stats.Steps, 0);
  EXPECT_LT(stats.Steps, 100000);
  EXPECT_NE(surface.Canvas(), newPicture);
}

TEST_P(Races, FlagsSetFromTheMainThreadAtAnyMomentStopTheWorker) {
  engine->Observers.FamilyOverride = ColumnFamily;
  for (int i = 0; i < 50; ++i) {
    int32_t steps = 0;
    Start(1, 100000, i % 2, [&] { steps = stats.Steps; });
    // Let the worker run a little, servicing its hand-offs, then cut it short.
    const int32_t target = 1 + i % 7;
    const int32_t base = surface.Presents;
    loop.PumpUntil([&] { return surface.Presents - base >= target || engine->TransThread.load() == nullptr; });
    (i % 2 ? engine->TransSkip : engine->TransAbort) = true;
    RunToEnd();
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 100000);
    EXPECT_EQ(surface.Canvas(), newPicture);
    surface.Canvas() = oldPicture;
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, Races, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& clock) {
                           return clock.param ? std::string("WallClock") : std::string("VirtualClock");
                         });

}  // namespace
}  // namespace saver::testing
