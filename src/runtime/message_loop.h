#pragma once
// The message loop of the main (user-interface) thread: queued work, timers, input with the
// application-wide hook, and the synchronous hand-off by which a worker thread runs code on the
// main thread. One loop per program; everything but the transition worker runs inside it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event_source.h"
#include "platform/input.h"

namespace saver {

class TTimer;
class TThread;

class TMessageLoop {
 public:
  TMessageLoop(IClock& clock, IEventSource& events);
  ~TMessageLoop();
  TMessageLoop(const TMessageLoop&) = delete;
  TMessageLoop& operator=(const TMessageLoop&) = delete;

  IClock& Clock() { return FClock; }
  bool IsMainThread() const { return std::this_thread::get_id() == FMainThread; }

  // Runs until Terminate. On the way out every live worker thread is asked to stop and the loop
  // keeps servicing its hand-offs until it has ended: no worker outlives the loop.
  void Run();
  // Runs like Run, but also returns once the clock has reached `untilMs` (for tests and tools).
  void RunUntil(uint64_t untilMs);
  // Fires the timers that are due now (main thread; nothing once the loop is terminated).
  void RunDueTimers() {
    if (!FTerminated) RunTimers();
  }
  // Asks every live worker to stop and services its hand-offs until all have ended (main thread).
  // Their completions run; the loop itself goes on unless it was terminated.
  void EndWorkers() { StopWorkers(); }
  // Handles everything that is due now, without waiting.
  void ProcessMessages();
  // Requests the end of the loop; safe from any thread. A request made before Run ends the loop as
  // soon as it starts.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // Queues `fn` to run on the main thread. Safe from any thread.
  void Post(std::function<void()> fn);
  // Runs `fn` on the main thread and returns when it has run. From the main thread it runs at
  // once. An exception thrown by `fn` is rethrown in the caller.
  void Synchronize(std::function<void()> fn);

  // The application-wide message hook: sees every input message first.
  void SetHook(std::function<void(const TInputMessage&)> hook) { FHook = std::move(hook); }
  void ClearHook() { FHook = nullptr; }
  bool HasHook() const { return bool(FHook); }
  // Where an input message goes after the hook (the window that has it).
  void SetInputHandler(std::function<void(const TInputMessage&)> handler) {
    FInputHandler = std::move(handler);
  }
  // Delivers an input message as if the back end had received it (main thread).
  void DispatchInput(const TInputMessage& msg);

  // Bookkeeping used by TTimer and TThread.
  void AddTimer(TTimer* timer);
  void RemoveTimer(TTimer* timer);
  void AddThread(TThread* thread);
  void ThreadEnded(TThread* thread);  // main thread, from the thread's completion
  // A worker counts as live from Start until its completion has run on the main thread, so that
  // nothing (virtual time in particular) moves on between its return and its completion.
  size_t LiveThreadCount() const { return FThreads.size(); }
  bool WorkersAlive() const { return !FThreads.empty(); }
  // Services hand-offs and posted work until `done` returns true (main thread). Used to wait for a
  // worker without ever blocking while it waits for us.
  void PumpUntil(const std::function<bool()>& done);

 private:
  struct THandOff {
    std::function<void()> Fn;
    std::exception_ptr Error;
    bool Done = false;
  };
  bool RunOnce(std::optional<uint64_t> limit, bool mayWait);
  void RunHandOffs();
  void RunPosted();
  void RunTimers();
  void StopWorkers();
  std::optional<uint64_t> NextDeadline();

  IClock& FClock;
  IEventSource& FEvents;
  std::thread::id FMainThread;
  bool FTerminated = false;  // written on the main thread, or under FLock from others
  std::mutex FLock;
  std::condition_variable FHandOffDone;
  std::deque<THandOff*> FHandOffs;          // protected by FLock
  std::deque<std::function<void()>> FPosted;  // protected by FLock
  bool FTerminateRequested = false;         // protected by FLock
  std::vector<TTimer*> FTimers;             // main thread only
  std::vector<TThread*> FThreads;           // main thread only: started and not yet completed
  std::function<void(const TInputMessage&)> FHook;
  std::function<void(const TInputMessage&)> FInputHandler;
};

}  // namespace saver
