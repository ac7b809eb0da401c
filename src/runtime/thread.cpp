/*
 * Runs Execute on its own thread, then posts Complete to the main thread, which joins, tells the
 * loop and calls OnTerminate.
 */
#include "runtime/thread.h"

#include "runtime/message_loop.h"

namespace saver {

TThread::TThread(TMessageLoop& loop) : FLoop(loop) {}

TThread::~TThread() {
  if (FThread.joinable()) FThread.join();
}

void TThread::Start() {
  FLoop.AddThread(this);
  FThread = std::thread([this] {
    try {
      Execute();
    } catch (...) {
      // A worker's failure ends the worker, never the program.
    }
    FFinished.store(true, std::memory_order_release);
    FLoop.Post([this] { Complete(); });
  });
}

void TThread::Complete() {
  // Complete was posted by this thread, so the join waits just for its last instructions.
  if (FThread.joinable()) FThread.join();
  FCompleted = true;
  FLoop.ThreadEnded(this);
  if (OnTerminate) OnTerminate();
  // Must stay last: the members are gone afterwards.
  if (FreeOnTerminate) delete this;
}

void TThread::WaitFor() {
  FLoop.PumpUntil([this] { return FCompleted; });
}

void TThread::Synchronize(std::function<void()> fn) { FLoop.Synchronize(std::move(fn)); }

}  // namespace saver
