#pragma once
// A worker thread of the usual user-interface kind: `Execute` runs on its own thread,
// `Synchronize` runs code on the main thread and waits for it, and the completion (`OnTerminate`,
// then the object's release when `FreeOnTerminate`) runs on the main thread after `Execute` has
// returned. The loop knows every live thread and never ends before them.
#include <atomic>
#include <functional>
#include <thread>

namespace saver {

class TMessageLoop;

class TThread {
 public:
  explicit TThread(TMessageLoop& loop);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts Execute on a new thread. Main thread.
  void Start();
  // Runs on the main thread once Execute has returned, before a FreeOnTerminate release.
  std::function<void()> OnTerminate;
  bool FreeOnTerminate = false;
  // True once Execute has returned (any thread).
  bool Finished() const { return FFinished.load(std::memory_order_acquire); }
  // Waits on the main thread for the completion, servicing hand-offs meanwhile. Must not be used on
  // a FreeOnTerminate thread (the object is gone afterwards).
  void WaitFor();
  // Asked by the loop when it ends while this thread lives: make Execute return soon.
  virtual void RequestStop() {}

 protected:
  virtual void Execute() = 0;
  void Synchronize(std::function<void()> fn);
  TMessageLoop& Loop() { return FLoop; }

 private:
  void Complete();  // main thread
  TMessageLoop& FLoop;
  std::thread FThread;
  std::atomic<bool> FFinished{false};
  bool FCompleted = false;  // main thread
};

}  // namespace saver
