#pragma once
// Runs a test body under a watchdog: a deadlock fails the test program instead of hanging it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace saver::testing {

class TWatchdog {
 public:
  explicit TWatchdog(std::chrono::seconds limit, const char* what = "test")
      : FThread([this, limit, what] {
          std::unique_lock<std::mutex> lock(FLock);
          if (!FDone.wait_for(lock, limit, [this] { return FFinished; })) {
            std::fprintf(stderr, "watchdog: %s did not finish in time (deadlock?)\n", what);
            std::fflush(stderr);
            std::abort();
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FFinished = true;
    }
    FDone.notify_all();
    FThread.join();
  }

 private:
  std::mutex FLock;
  std::condition_variable FDone;
  bool FFinished = false;
  std::thread FThread;
};

}  // namespace saver::testing
