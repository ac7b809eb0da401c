/*
 * Keeps virtual time in an atomic counter and reports moves through OnTimeMoved; once linked, a
 * worker's sleep is carried out through the loop.
 */
#include "backends/headless/headless_clock.h"

#include "runtime/message_loop.h"

namespace saver {

void THeadlessClock::LinkToLoop(TMessageLoop& loop) {
  FLoop = &loop;
  // So this must be called on the loop's own thread.
  FMainThread = std::this_thread::get_id();
}

void THeadlessClock::Sleep(uint32_t ms) {
  if (FLoop && std::this_thread::get_id() != FMainThread) {
    FLoop->Synchronize([this, ms] {
      Advance(ms);
      FLoop->RunDueTimers();
    });
    return;
  }
  Advance(ms);
}

void THeadlessClock::Advance(uint64_t ms) {
  FNow.fetch_add(ms, std::memory_order_acq_rel);
  if (OnTimeMoved) OnTimeMoved();
}

void THeadlessClock::AdvanceTo(uint64_t when) {
  uint64_t now = FNow.load(std::memory_order_acquire);
  // A failed exchange reloads `now`, so time already at or past `when` ends the loop unchanged.
  while (now < when && !FNow.compare_exchange_weak(now, when, std::memory_order_acq_rel)) {
  }
  if (OnTimeMoved) OnTimeMoved();
}

}  // namespace saver
