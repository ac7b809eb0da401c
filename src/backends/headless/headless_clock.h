#pragma once
// A virtual clock: time passes only when the loop has nothing to do before a deadline, or when a
// thread sleeps. Whole-program runs of minutes take milliseconds and repeat exactly.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/clock.h"

namespace saver {

class THeadlessClock : public IClock {
 public:
  explicit THeadlessClock(uint64_t start = 1000) : FNow(start) {}
  uint64_t NowMs() override { return FNow.load(std::memory_order_acquire); }
  // On the main thread the time simply passes (a busy main thread). On a worker the time passes
  // in step with the main loop (see LinkToLoop), so timers fire at their virtual times relative
  // to the worker's steps instead of being overtaken.
  void Sleep(uint32_t ms) override;
  // Makes worker sleeps advance the time on the loop's thread and fire the timers that fall due.
  void LinkToLoop(class TMessageLoop& loop);
  // Moves time forward by `ms` (never backwards) and tells the listener.
  void Advance(uint64_t ms);
  void AdvanceTo(uint64_t when);
  // Called (on the sleeping thread) whenever time moves.
  std::function<void()> OnTimeMoved;

 private:
  std::atomic<uint64_t> FNow;
  class TMessageLoop* FLoop = nullptr;
  std::thread::id FMainThread = std::this_thread::get_id();
};

}  // namespace saver
