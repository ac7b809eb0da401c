/*
 * Feeds scripted input to the message loop by virtual time. Wait hands over what is due, blocks
 * while workers live, and otherwise moves the clock to the next event. One mutex guards the script
 * and the wake flag; Wake, Script and a moved clock notify the waiting thread.
 */
#include "backends/headless/headless_events.h"

namespace saver {

THeadlessEvents::THeadlessEvents(THeadlessClock& clock) : FClock(clock) {
  FClock.OnTimeMoved = [this] { TimeMoved(); };
}

THeadlessEvents::~THeadlessEvents() { FClock.OnTimeMoved = nullptr; }

void THeadlessEvents::TimeMoved() {
  std::lock_guard<std::mutex> lock(FLock);
  FChanged.notify_all();
}

void THeadlessEvents::Wake() {
  std::lock_guard<std::mutex> lock(FLock);
  FWoken = true;
  FChanged.notify_all();
}

void THeadlessEvents::Script(uint64_t at, const TInputMessage& msg) {
  std::lock_guard<std::mutex> lock(FLock);
  FScript.emplace(at, msg);
  FChanged.notify_all();
}

size_t THeadlessEvents::PendingScript() {
  std::lock_guard<std::mutex> lock(FLock);
  return FScript.size();
}

bool THeadlessEvents::Wait(std::optional<uint64_t> deadline, bool workersAlive,
                           std::vector<TInputMessage>& input) {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    if (FWoken) {
      FWoken = false;
      return true;
    }
    uint64_t now = FClock.NowMs();
    bool delivered = false;
    while (!FScript.empty() && FScript.begin()->first <= now) {
      TInputMessage msg = FScript.begin()->second;
      FScript.erase(FScript.begin());
      if (OnDeliver) OnDeliver(msg);
      input.push_back(msg);
      delivered = true;
    }
    if (delivered) return true;
    if (deadline && now >= *deadline) return true;
    if (workersAlive) {
      // A worker may hand work over or sleep (moving time): wait for it in real time.
      FChanged.wait(lock);
      continue;
    }
    std::optional<uint64_t> next = deadline;
    // The earlier one wins: a deadline of 5000 and input at 3000 move the clock to 3000.
    if (!FScript.empty() && (!next || FScript.begin()->first < *next)) next = FScript.begin()->first;
    // No worker, deadline or input is left, so nothing could end the wait.
    if (!next) return false;
    // AdvanceTo calls back into TimeMoved, which takes FLock; holding it here would deadlock.
    lock.unlock();
    FClock.AdvanceTo(*next);
    lock.lock();
  }
}

}  // namespace saver
