/*
 * Runs posted functions, hand-offs from workers, timers and input one after another on a single
 * thread. Other threads reach it through Post, which returns at once, or Synchronize, which waits
 * for the result; both wake the event source. RunOnce is one pass, repeated by Run and RunUntil,
 * while PumpUntil serves only handed-over work until the workers have ended. FLock guards the two
 * queues and the request to terminate, and is released while a handed-over function runs.
 */
#include "runtime/message_loop.h"

#include <algorithm>

#include "runtime/thread.h"
#include "runtime/timer.h"

namespace saver {

// The constructing thread is recorded as the main one, so the loop has to be created on the thread
// that will run it.
TMessageLoop::TMessageLoop(IClock& clock, IEventSource& events)
    : FClock(clock), FEvents(events), FMainThread(std::this_thread::get_id()) {}

TMessageLoop::~TMessageLoop() { StopWorkers(); }

void TMessageLoop::Post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FPosted.push_back(std::move(fn));
  }
  FEvents.Wake();
}

// On the main thread fn runs directly, as waiting there would block the one thread that serves
// hand-offs. Elsewhere the queue holds a pointer to a local variable, valid because the caller
// stays here until Done. An exception from fn is rethrown in the caller.
void TMessageLoop::Synchronize(std::function<void()> fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  THandOff handOff;
  handOff.Fn = std::move(fn);
  {
    std::unique_lock<std::mutex> lock(FLock);
    FHandOffs.push_back(&handOff);
    FEvents.Wake();
    FHandOffDone.wait(lock, [&] { return handOff.Done; });
  }
  if (handOff.Error) std::rethrow_exception(handOff.Error);
}

void TMessageLoop::Terminate() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FTerminateRequested = true;
  }
  // Another thread leaves only the request, which RunOnce picks up at its next pass.
  if (IsMainThread()) FTerminated = true;
  FEvents.Wake();
}

void TMessageLoop::RunHandOffs() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FHandOffs.empty()) {
    THandOff* handOff = FHandOffs.front();
    FHandOffs.pop_front();
    // Fn may call Post, which takes the same lock.
    lock.unlock();
    try {
      handOff->Fn();
    } catch (...) {
      handOff->Error = std::current_exception();
    }
    lock.lock();
    // Once the lock is released after this, the waiting caller may return and its THandOff is
    // gone, so it must not be touched again.
    handOff->Done = true;
    FHandOffDone.notify_all();
  }
}

void TMessageLoop::RunPosted() {
  std::deque<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Work posted by these functions waits for the next call, so one that posts itself again
    // cannot hold up timers and input.
    work.swap(FPosted);
  }
  for (auto& fn : work) {
    fn();
    RunHandOffs();
  }
}

void TMessageLoop::RunTimers() {
  // Handlers may switch timers on or off, or free them: fire from a snapshot and skip any timer
  // that is no longer registered.
  std::vector<TTimer*> snapshot = FTimers;
  for (TTimer* timer : snapshot) {
    if (std::find(FTimers.begin(), FTimers.end(), timer) == FTimers.end()) continue;
    // Read afresh for each timer, as the handler before it may have taken time.
    uint64_t now = FClock.NowMs();
    if (timer->Armed() && timer->Due() <= now) timer->Fire(now);
    if (FTerminated) return;
  }
}

std::optional<uint64_t> TMessageLoop::NextDeadline() {
  std::optional<uint64_t> next;
  for (TTimer* timer : FTimers)
    if (timer->Armed() && (!next || timer->Due() < *next)) next = timer->Due();
  return next;
}

void TMessageLoop::DispatchInput(const TInputMessage& msg) {
  if (FHook) FHook(msg);
  if (FTerminated) return;
  if (FInputHandler) FInputHandler(msg);
}

// Returns false when the caller should stop: terminated, limit reached, or nothing left that could
// bring work.
bool TMessageLoop::RunOnce(std::optional<uint64_t> limit, bool mayWait) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FTerminateRequested) FTerminated = true;
  }
  if (FTerminated) return false;
  RunHandOffs();
  RunPosted();
  if (FTerminated) return false;
  RunTimers();
  if (FTerminated) return false;
  // Checked after the timers, so one due exactly at the limit still fires.
  if (limit && FClock.NowMs() >= *limit) return false;
  if (!mayWait) return true;

  std::optional<uint64_t> deadline = NextDeadline();
  if (limit && (!deadline || *limit < *deadline)) deadline = limit;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // A timer handler may just have posted work, which should not wait for the next event.
    if (!FPosted.empty() || !FHandOffs.empty()) return true;
  }
  std::vector<TInputMessage> input;
  bool alive = FEvents.Wait(deadline, WorkersAlive(), input);
  for (const TInputMessage& msg : input) {
    DispatchInput(msg);
    if (FTerminated) return false;
  }
  if (!alive && input.empty()) {
    std::lock_guard<std::mutex> lock(FLock);
    if (FPosted.empty() && FHandOffs.empty() && FThreads.empty()) return false;
  }
  return true;
}

void TMessageLoop::Run() {
  while (RunOnce(std::nullopt, true)) {
  }
  StopWorkers();
}

void TMessageLoop::RunUntil(uint64_t untilMs) {
  while (RunOnce(untilMs, true)) {
  }
  // A limit that is merely reached leaves the workers running, so a later call can carry on.
  if (FTerminated) StopWorkers();
}

void TMessageLoop::ProcessMessages() {
  std::vector<TInputMessage> none;
  RunOnce(std::nullopt, false);
}

void TMessageLoop::PumpUntil(const std::function<bool()>& done) {
  while (!done()) {
    RunHandOffs();
    RunPosted();
    if (done()) break;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (!FPosted.empty() || !FHandOffs.empty()) continue;
    }
    // Input that arrives while we wait for a worker is not lost: it is replayed afterwards.
    std::vector<TInputMessage> input;
    FEvents.Wait(std::nullopt, true, input);
    for (const TInputMessage& msg : input) Post([this, msg] { DispatchInput(msg); });
  }
}

void TMessageLoop::StopWorkers() {
  if (FThreads.empty()) {
    RunHandOffs();
    return;
  }
  // Workers are asked to stop and then pumped for, because one blocked in Synchronize can end only
  // after its function has run here. The loop walks a copy, so changes to FThreads cannot upset
  // it.
  for (TThread* thread : std::vector<TThread*>(FThreads)) thread->RequestStop();
  PumpUntil([this] { return FThreads.empty(); });
}

void TMessageLoop::AddTimer(TTimer* timer) { FTimers.push_back(timer); }

void TMessageLoop::RemoveTimer(TTimer* timer) {
  FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), timer), FTimers.end());
}

void TMessageLoop::AddThread(TThread* thread) { FThreads.push_back(thread); }

void TMessageLoop::ThreadEnded(TThread* thread) {
  FThreads.erase(std::remove(FThreads.begin(), FThreads.end(), thread), FThreads.end());
}

}  // namespace saver
