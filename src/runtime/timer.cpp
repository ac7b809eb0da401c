/*
 * Keeps a timer's due time by the loop's clock and has the loop know the timer for its whole life.
 */
#include "runtime/timer.h"

#include "runtime/message_loop.h"

namespace saver {

TTimer::TTimer(TMessageLoop& loop, int32_t interval) : FLoop(loop), FInterval(interval) {
  FLoop.AddTimer(this);
}

TTimer::~TTimer() { FLoop.RemoveTimer(this); }

void TTimer::Restart() { FDue = FLoop.Clock().NowMs() + uint64_t(FInterval > 0 ? FInterval : 0); }

void TTimer::SetInterval(int32_t ms) {
  if (ms == FInterval) return;
  FInterval = ms;
  Restart();
}

void TTimer::SetEnabled(bool on) {
  if (on == FEnabled) return;
  FEnabled = on;
  if (on) Restart();
}

void TTimer::Fire(uint64_t now) {
  // Set before OnTimer runs, so an interval changed in the handler is not overwritten.
  FDue = now + uint64_t(FInterval);
  if (OnTimer) OnTimer();
}

}  // namespace saver
