/*
 * Drives a message loop with its timers, scripted input and worker threads on a virtual clock, so
 * that times can be compared exactly instead of within a tolerance. Timers and workers are built
 * on a loop and do nothing visible to the main thread until that loop is run or pumped, or the
 * worker is waited for. Hand-offs and completions of workers run on the main thread, which is why
 * tests may count in plain variables there. Real sleeps appear only where two real threads have to
 * meet. The random generator is checked separately at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "backends/headless/headless_clock.h"
#include "backends/headless/headless_events.h"
#include "runtime/message_loop.h"
#include "runtime/random.h"
#include "runtime/thread.h"
#include "runtime/timer.h"
#include "support/watchdog.h"

namespace saver {
namespace {

using namespace std::chrono_literals;

struct LoopFixture : ::testing::Test {
  // The order of these members matters: events is built from clock, and loop from both, so each
  // must exist before the next. The clock starts at 1000, from which the expected times below are
  // counted.
  THeadlessClock clock{1000};
  THeadlessEvents events{clock};
  TMessageLoop loop{clock, events};
  LoopFixture() { clock.LinkToLoop(loop); }
  uint64_t Start() { return clock.NowMs(); }
};

TEST_F(LoopFixture, TimerFiresOncePerIntervalOfVirtualTime) {
  TTimer timer(loop, 1000);
  std::vector<uint64_t> fired;
  timer.OnTimer = [&] { fired.push_back(clock.NowMs()); };
  timer.SetEnabled(true);
  // The run ends at 6500, so the sixth firing, due at 7000, does not happen.
  loop.RunUntil(Start() + 5500);
  EXPECT_EQ(fired, (std::vector<uint64_t>{2000, 3000, 4000, 5000, 6000}));
}

// Each case changes a running 1000 ms timer at time 1500 and the run ends at 3600. A restart
// counts from 1500: interval 800 gives 2300 and 3100, with 3900 too late, and off and on gives
// 2500 and 3500. Without a restart the times stay 2000 and 3000.
TEST_F(LoopFixture, TimerRules) {
  struct Case {
    const char* name;
    std::function<void(TTimer&)> at500;  // what happens half way through the first interval
    std::vector<uint64_t> expected;      // fire times within the first 2600 ms
  };
  const std::vector<Case> cases = {
      {"nothing", [](TTimer&) {}, {2000, 3000}},
      {"changing the interval restarts the count", [](TTimer& t) { t.SetInterval(800); },
       {2300, 3100}},
      {"the same interval changes nothing", [](TTimer& t) { t.SetInterval(1000); }, {2000, 3000}},
      {"switching on an enabled timer does not restart", [](TTimer& t) { t.SetEnabled(true); },
       {2000, 3000}},
      {"off and on again restarts", [](TTimer& t) { t.SetEnabled(false); t.SetEnabled(true); },
       {2500, 3500}},
      {"interval 0 never fires", [](TTimer& t) { t.SetInterval(0); }, {}},
      {"negative interval never fires", [](TTimer& t) { t.SetInterval(-5); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own clock and loop, so that it starts at 1000 again and no earlier timer
    // can interfere.
    THeadlessClock clk{1000};
    THeadlessEvents ev{clk};
    TMessageLoop lp{clk, ev};
    TTimer timer(lp, 1000);
    std::vector<uint64_t> fired;
    timer.OnTimer = [&] { fired.push_back(clk.NowMs()); };
    timer.SetEnabled(true);
    TTimer half(lp, 500);
    half.OnTimer = [&] {
      // Switched off first, so that the change is made once and not again every 500 ms.
      half.SetEnabled(false);
      c.at500(timer);
    };
    half.SetEnabled(true);
    lp.RunUntil(1000 + 2600);
    EXPECT_EQ(fired, c.expected);
  }
}

TEST_F(LoopFixture, ADueTimerFiresOnceWithoutBacklog) {
  TTimer timer(loop, 100);
  int count = 0;
  timer.OnTimer = [&] { ++count; };
  timer.SetEnabled(true);
  TTimer busy(loop, 50);
  busy.OnTimer = [&] {
    busy.SetEnabled(false);
    // The clock goes from 1050 to 2050 inside this handler, past the ten due times 1100 to 2000.
    // The timer then fires once for all of them before the run ends at 2060.
    clock.Sleep(1000);  // the main thread is busy for ten intervals
  };
  busy.SetEnabled(true);
  loop.RunUntil(Start() + 1060);
  EXPECT_EQ(count, 1);
}

TEST_F(LoopFixture, ScriptedInputReachesTheHookThenTheWindow) {
  std::vector<std::string> seen;
  loop.SetHook([&](const TInputMessage& m) { seen.push_back("hook " + std::to_string(m.Msg)); });
  loop.SetInputHandler([&](const TInputMessage& m) { seen.push_back("win " + std::to_string(m.Msg)); });
  // The later message is scripted first on purpose: delivery follows the time, not the order of
  // scripting. 256 is WM_KEYDOWN and 512 is WM_MOUSEMOVE, so the mouse message comes first in the
  // result.
  events.Script(Start() + 300, TInputMessage{WM_KEYDOWN, VK_ESCAPE, {}});
  events.Script(Start() + 100, TInputMessage{WM_MOUSEMOVE, 0, {5, 5}});
  loop.RunUntil(Start() + 1000);
  EXPECT_EQ(seen, (std::vector<std::string>{"hook 512", "win 512", "hook 256", "win 256"}));
}

TEST_F(LoopFixture, TerminateBeforeRunEndsAtOnce) {
  TTimer timer(loop, 10);
  int count = 0;
  timer.OnTimer = [&] { ++count; };
  timer.SetEnabled(true);
  // The request must be remembered until Run starts; the armed timer would otherwise keep the loop
  // going.
  loop.Terminate();
  loop.Run();
  EXPECT_EQ(count, 0);
}

TEST_F(LoopFixture, RunEndsWhenNothingCanHappen) {
  testing::TWatchdog dog(10s, "idle loop");
  // With no timer, input or worker, nothing could ever end a waiting loop, so Run has to return by
  // itself.
  loop.Run();
  SUCCEED();
}

// A worker that hands a small job to the main thread FHandOffs times. Ran and Done need no lock
// because only the handed-over code writes them, on the main thread.
class TCountingThread : public TThread {
 public:
  TCountingThread(TMessageLoop& loop, int handOffs, std::atomic<bool>* stop = nullptr)
      : TThread(loop), FHandOffs(handOffs), FStop(stop) {}
  void RequestStop() override {
    StopRequested = true;
    if (FStop) *FStop = true;
  }
  std::vector<std::thread::id> Ran;
  bool StopRequested = false;
  int Done = 0;

 protected:
  void Execute() override {
    for (int i = 0; i < FHandOffs; ++i) {
      // The flag is optional: without it the worker does all its hand-offs, with it RequestStop
      // ends the worker before the next one.
      if (FStop && *FStop) return;
      Synchronize([this] {
        Ran.push_back(std::this_thread::get_id());
        ++Done;
      });
    }
  }

 private:
  int FHandOffs;
  std::atomic<bool>* FStop;
};

TEST_F(LoopFixture, HandOffsRunOnTheMainThreadAndCompletionFollowsExecute) {
  testing::TWatchdog dog(20s, "hand-offs");
  auto* thread = new TCountingThread(loop, 200);
  bool completed = false;
  // The test still reads Ran after the loop has ended, so it keeps the thread object and deletes
  // it itself.
  thread->FreeOnTerminate = false;
  thread->OnTerminate = [&] {
    completed = true;
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(thread->Done, 200);
    loop.Terminate();
  };
  thread->Start();
  loop.Run();
  EXPECT_TRUE(completed);
  for (auto id : thread->Ran) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(loop.LiveThreadCount(), 0u);
  delete thread;
}

// Between a worker's return and its completion the loop must still see it as live: otherwise the
// virtual clock, which jumps only while no worker runs, could pass a deadline before the completion.
TEST_F(LoopFixture, AWorkerStaysLiveUntilItsCompletionHasRun) {
  testing::TWatchdog dog(20s, "live until completed");
  // With no hand-offs the worker can finish although the main thread only sleeps and serves no
  // messages.
  auto* thread = new TCountingThread(loop, 0);
  thread->FreeOnTerminate = false;
  bool completed = false;
  thread->OnTerminate = [&] { completed = true; };
  thread->Start();
  while (!thread->Finished()) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);  // the worker has long returned and posted its completion
  // The worker has finished, but its completion waits in the loop's queue. It runs, and the worker
  // stops counting as live, only in ProcessMessages.
  EXPECT_TRUE(loop.WorkersAlive());
  EXPECT_FALSE(completed);
  loop.ProcessMessages();
  EXPECT_TRUE(completed);
  EXPECT_FALSE(loop.WorkersAlive());
  delete thread;
}

TEST_F(LoopFixture, TerminateStopsAWorkerThatWaitsInAHandOff) {
  testing::TWatchdog dog(20s, "terminate with a live worker");
  std::atomic<bool> stop{false};
  // So many hand-offs are never completed here; the worker ends through the stop flag. The flag
  // lives in the test, outside the thread object.
  auto* thread = new TCountingThread(loop, 1 << 30, &stop);
  bool completed = false;
  // The thread object is not the test's to delete, and it must not be used once Run has returned.
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [&] { completed = true; };
  thread->Start();
  // Terminate from the main thread while the worker keeps handing work over.
  loop.Post([&] {
    // Pumping inside a posted job serves the hand-offs from within it, so Terminate is called
    // while the worker is in the middle of its work. Run may return only after the completion has
    // run.
    loop.PumpUntil([&] { return thread->Done >= 50; });
    loop.Terminate();
  });
  loop.Run();
  EXPECT_TRUE(completed);
  EXPECT_EQ(loop.LiveThreadCount(), 0u);
}

class TThrowingThread : public TThread {
 public:
  using TThread::TThread;
  bool Caught = false;

 protected:
  void Execute() override {
    try {
      // The job throws on the main thread, and Synchronize rethrows in the worker that is waiting
      // for it.
      Synchronize([] { throw std::runtime_error("main side failure"); });
    } catch (const std::runtime_error&) {
      Caught = true;
    }
    // This one leaves Execute. If it also left the thread's function, the whole program would end;
    // instead the completion must still run.
    throw std::logic_error("a worker's failure ends only the worker");
  }
};

TEST_F(LoopFixture, ExceptionsCrossTheHandOffAndEndOnlyTheWorker) {
  testing::TWatchdog dog(20s, "exceptions");
  TThrowingThread thread(loop);
  bool completed = false;
  thread.OnTerminate = [&] { completed = true; };
  thread.Start();
  // Nobody runs the loop here, so WaitFor itself has to serve the hand-off and the completion;
  // otherwise both threads would wait for each other.
  thread.WaitFor();
  EXPECT_TRUE(completed);
  EXPECT_TRUE(thread.Caught);
}

TEST_F(LoopFixture, PostFromAnotherThreadWakesTheLoop) {
  testing::TWatchdog dog(20s, "post");
  std::atomic<bool> ran{false};
  class TWaiter : public TThread {
   public:
    TWaiter(TMessageLoop& l, std::atomic<bool>& flag) : TThread(l), FFlag(flag) {}
   protected:
    void Execute() override {
      while (!FFlag) std::this_thread::sleep_for(1ms);
    }
   private:
    std::atomic<bool>& FFlag;
  };
  TWaiter waiter(loop, ran);  // keeps the loop waiting in real time
  waiter.Start();
  // A plain thread, unknown to the loop, so that the post comes from neither the main thread nor a
  // worker.
  std::thread poster([&] {
    std::this_thread::sleep_for(20ms);
    loop.Post([&] {
      // Set before Terminate, because the waiter looks at nothing but this flag and would never
      // end without it.
      ran = true;
      loop.Terminate();
    });
  });
  loop.Run();
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(waiter.Finished());
}

TEST_F(LoopFixture, WorkerSleepsMoveVirtualTimeAndTimersFollow) {
  testing::TWatchdog dog(20s, "virtual sleeps");
  class TSleeper : public TThread {
   public:
    TSleeper(TMessageLoop& l, IClock& c) : TThread(l), FClock(c) {}
   protected:
    void Execute() override {
      // A thousand sleeps of 1 ms move the virtual clock by 1000 ms in all, so the worker ends
      // exactly at start + 1000.
      for (int i = 0; i < 1000; ++i) FClock.Sleep(1);
    }
   private:
    IClock& FClock;
  };
  uint64_t start = Start();
  TSleeper sleeper(loop, clock);
  uint64_t endedAt = 0;
  sleeper.OnTerminate = [&] { endedAt = clock.NowMs(); };
  sleeper.Start();
  // No timer is armed: only the worker's sleeps can move time while it lives.
  loop.RunUntil(start + 1000);
  sleeper.WaitFor();
  EXPECT_EQ(endedAt, start + 1000);

  TTimer timer(loop, 100);
  int fired = 0;
  timer.OnTimer = [&] { ++fired; };
  timer.SetEnabled(true);
  TSleeper second(loop, clock);
  second.Start();
  // The second worker moves time from start + 1000 to start + 2000. The timer fires every 100 ms
  // in between, the tenth time exactly at the end, which still counts.
  loop.RunUntil(start + 2000);
  second.WaitFor();
  EXPECT_EQ(fired, 10);
}

TEST(RandomTest, RepeatsForASeedAndStaysInRange) {
  TRandom a(12345), b(12345);
  for (int i = 0; i < 1000; ++i) {
    int32_t x = a.Next(120);
    EXPECT_EQ(x, b.Next(120));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 120);
  }
  TRandom c(1);
  // 1 x 134775813 + 1 = 134775814; 134775814 x 1000 >> 32 = 31.
  EXPECT_EQ(c.Next(1000), 31);
  // An empty range gives 0.
  EXPECT_EQ(TRandom(7).Next(0), 0);
}

}  // namespace
}  // namespace saver
