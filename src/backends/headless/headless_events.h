#pragma once
// The headless event source: scripted input at given virtual times, and the rule that virtual time
// jumps to the next deadline only while no worker thread can still hand work over.
#include <condition_variable>
#include <map>
#include <mutex>

#include "backends/headless/headless_clock.h"
#include "runtime/message_loop.h"

namespace saver {

class THeadlessEvents : public IEventSource {
 public:
  explicit THeadlessEvents(THeadlessClock& clock);
  ~THeadlessEvents() override;
  bool Wait(std::optional<uint64_t> deadline, bool workersAlive,
            std::vector<TInputMessage>& input) override;
  void Wake() override;

  // Queues an input message for delivery at virtual time `at` (in order of time, then of queueing).
  void Script(uint64_t at, const TInputMessage& msg);
  size_t PendingScript();
  // Called as each scripted message is delivered (the back end moves its cursor).
  std::function<void(const TInputMessage&)> OnDeliver;

 private:
  void TimeMoved();
  THeadlessClock& FClock;
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FWoken = false;
  std::multimap<uint64_t, TInputMessage> FScript;
};

}  // namespace saver
