#pragma once
// The platform's clock: the millisecond tick counter the system reads for timers and for the
// transition step clock, and a sleep. Virtual on the headless back end.
#include <cstdint>

namespace saver {

class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic milliseconds since an arbitrary start. Safe from any thread.
  virtual uint64_t NowMs() = 0;
  // The 32-bit tick counter (wraps after 49.7 days, as the system's does).
  uint32_t TickCount() { return uint32_t(NowMs()); }
  // Sleeps the calling thread. On a virtual clock the time passes instead.
  virtual void Sleep(uint32_t ms) = 0;
};

}  // namespace saver
