#pragma once
// A timer of the main thread, with the rules of a user-interface timer component: changing the
// interval restarts the count; switching on a timer that is already on does not; an interval of 0
// or less never fires; a due timer fires once, with no backlog of missed ticks.
#include <cstdint>
#include <functional>

namespace saver {

class TMessageLoop;

class TTimer {
 public:
  explicit TTimer(TMessageLoop& loop, int32_t interval = 1000);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int32_t Interval() const { return FInterval; }
  void SetInterval(int32_t ms);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool on);
  std::function<void()> OnTimer;

  // For the loop: when the timer is next due, and firing it.
  bool Armed() const { return FEnabled && FInterval > 0 && bool(OnTimer); }
  uint64_t Due() const { return FDue; }
  void Fire(uint64_t now);

 private:
  void Restart();
  TMessageLoop& FLoop;
  int32_t FInterval;
  bool FEnabled = false;
  uint64_t FDue = 0;
};

}  // namespace saver
