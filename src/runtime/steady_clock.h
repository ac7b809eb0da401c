#pragma once
// The real clock, the same on every system that has one: the monotonic clock of the C++ library
// (never jumping with the wall time; the performance counter on Windows) and the thread's sleep.
// The headless back end has a virtual clock instead.
#include <chrono>

#include "platform/clock.h"

namespace saver {

class TSteadyClock : public IClock {
 public:
  uint64_t NowMs() override;
  void Sleep(uint32_t ms) override;

 private:
  const std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

}  // namespace saver
