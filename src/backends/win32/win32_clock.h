#pragma once
// The Windows clock: the performance counter in milliseconds, and the system's sleep.
#include "platform/clock.h"

namespace saver {

class TWin32Clock : public IClock {
 public:
  TWin32Clock();
  uint64_t NowMs() override;
  void Sleep(uint32_t ms) override;

 private:
  int64_t FFrequency = 1;
};

}  // namespace saver
