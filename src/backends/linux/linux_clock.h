#pragma once
// The real clock of the desktop back end.
//
// Implements:
//  [x] IClock::NowMs on the monotonic clock (never jumps with the wall time)
//  [x] IClock::Sleep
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
