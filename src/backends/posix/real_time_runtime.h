#pragma once
// A message loop on the real clock for programs without windows (media tests and benchmarks):
// waits end at the next timer or when work is posted from another thread; there is no input.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/event_source.h"
#include "runtime/message_loop.h"
#include "runtime/steady_clock.h"

namespace saver {

class TRealTimeEvents : public IEventSource {
 public:
  explicit TRealTimeEvents(IClock& clock) : FClock(clock) {}
  bool Wait(std::optional<uint64_t> deadline, bool, std::vector<TInputMessage>&) override {
    std::unique_lock lock(FMutex);
    const uint64_t now = FClock.NowMs();
    // Without a deadline the wait still ends now and then, so the loop's own checks run.
    const uint64_t ms = deadline ? (*deadline > now ? *deadline - now : 0) : 50;
    FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FWoken; });
    FWoken = false;
    return true;
  }
  void Wake() override {
    {
      std::lock_guard lock(FMutex);
      FWoken = true;
    }
    FWake.notify_all();
  }

 private:
  IClock& FClock;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FWoken = false;
};

struct TRealTimeRuntime {
  TSteadyClock Clock;
  TRealTimeEvents Events{Clock};
  TMessageLoop Loop{Clock, Events};
};

}  // namespace saver
