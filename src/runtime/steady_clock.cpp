#include "runtime/steady_clock.h"

#include <thread>

namespace saver {

uint64_t TSteadyClock::NowMs() {
  // Starts at one second, as the headless clock does, so every back end begins a run alike.
  return 1000 + uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - FStart)
                             .count());
}

void TSteadyClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace saver
