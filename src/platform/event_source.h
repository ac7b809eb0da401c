#pragma once
// The seam between the message loop and a back end's source of events: input, wake-ups and the
// passing of time.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/input.h"

namespace saver {

// What a back end supplies to the loop: a way to wait for something to happen.
class IEventSource {
 public:
  virtual ~IEventSource() = default;
  // Blocks until Wake() is called, input arrives (appended to `input`), or the clock reaches
  // `deadline` (absolute IClock::NowMs; none = no deadline). `workersAlive` tells that a worker
  // thread may still hand work over: a virtual clock must then wait for it instead of jumping to
  // the deadline. Returns false when nothing can ever happen again (the loop then ends).
  virtual bool Wait(std::optional<uint64_t> deadline, bool workersAlive,
                    std::vector<TInputMessage>& input) = 0;
  // Wakes a Wait in progress (or makes the next one return at once). Safe from any thread.
  virtual void Wake() = 0;
};

}  // namespace saver
