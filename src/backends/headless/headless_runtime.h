#pragma once
// The headless run-time ready to use: a virtual clock, its event source and the message loop,
// linked so that a worker's sleeps move the time on the loop's thread. Tools, tests and
// benchmarks that need no windows start from this; THeadlessPlatform adds the rest.
#include <cstdint>

#include "backends/headless/headless_clock.h"
#include "backends/headless/headless_events.h"
#include "runtime/message_loop.h"

namespace saver {

struct THeadlessRuntime {
  explicit THeadlessRuntime(uint64_t startTime = 1000) : Clock(startTime), Events(Clock), Loop(Clock, Events) {
    Clock.LinkToLoop(Loop);
  }
  // Workers hand their last copies to surfaces that may die with the caller: end them here.
  ~THeadlessRuntime() { Loop.EndWorkers(); }
  THeadlessRuntime(const THeadlessRuntime&) = delete;
  THeadlessRuntime& operator=(const THeadlessRuntime&) = delete;

  THeadlessClock Clock;
  THeadlessEvents Events;
  TMessageLoop Loop;
};

}  // namespace saver
