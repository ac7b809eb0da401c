#pragma once
// The event source of the desktop back end: the message loop waits here for X events (through
// SDL), for a hand-off or posted work from another thread, for a quit signal, or for its next
// timer.
//
// Implements:
//  [x] IEventSource::Wait with a deadline, waking at once on Wake() from any thread
//  [x] IEventSource::Wake (a self-pipe: it also wakes a wait on a foreign window, where SDL's own
//      wake-up message would go to the window's owner instead of to us)
//  [x] SIGTERM and SIGINT: noted by an async-signal-safe handler and reported on the main thread
//      (a second signal ends the process at once)
//  [x] input translated into the Windows message vocabulary: mouse move (with the real cursor
//      position), buttons, wheel, key down and up with virtual-key codes, Alt combinations as
//      system keys; activation and focus changes are not input
//  [x] every other SDL event handed to the window services (expose, resize, close, raw X events)
#include <SDL.h>

#include <poll.h>

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/input.h"
#include "runtime/message_loop.h"

struct _XDisplay;

namespace saver {

// Where the event source hands what is not input: the window services.
class ISdlEventSink {
 public:
  virtual ~ISdlEventSink() = default;
  virtual void HandleWindowEvent(const SDL_Event& event) = 0;
  // False while a host owns the input (embedded in a screen locker, or a preview).
  virtual bool InputWanted() = 0;
  virtual TPoint CursorPos() = 0;
};

// Messages the portable vocabulary does not name (no part of the core reacts to them).
constexpr uint32_t kWmMouseWheel = 0x020A;
constexpr uint32_t kWmXButtonDown = 0x020B;
constexpr uint32_t kWmXButtonUp = 0x020C;

// The virtual-key code of a key: letters and digits by the key's meaning in the current layout
// (as the system's own key codes are), every other key by its position; 0xFF for a key the system
// has no code for.
uint32_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode);
// The Windows message for an SDL input event, with the cursor's screen position; false when the
// event is not input the system would post (focus, window, text events).
bool TranslateInput(const SDL_Event& event, TPoint cursor, TInputMessage& out);

// Another event loop whose sources are served while the saver's loop waits (a toolkit's, for the
// configuration panel): before each wait it adds the descriptors it wants watched and says how
// long it may wait at most (-1: no limit); after the wait it handles what became ready.
class IForeignPoll {
 public:
  virtual ~IForeignPoll() = default;
  virtual int Prepare(std::vector<pollfd>& fds) = 0;
  virtual void Dispatch(const std::vector<pollfd>& fds) = 0;
};

class TSdlEvents : public IEventSource {
 public:
  explicit TSdlEvents(IClock& clock);
  ~TSdlEvents() override;
  TSdlEvents(const TSdlEvents&) = delete;
  TSdlEvents& operator=(const TSdlEvents&) = delete;

  bool Wait(std::optional<uint64_t> deadline, bool workersAlive,
            std::vector<TInputMessage>& input) override;
  void Wake() override;

  void SetSink(ISdlEventSink* sink) { FSink = sink; }
  void SetForeignPoll(IForeignPoll* poll) { FForeign = poll; }
  // The X connection SDL reads its events from, once SDL has a window (it is watched for input
  // while the loop sleeps).
  void SetDisplay(_XDisplay* display) { FDisplay = display; }

  // SIGTERM and SIGINT end the run through OnQuitSignal (main thread, from Wait). Installed once
  // per process; the first signal disarms the handler, so a second one ends the process.
  void InstallQuitSignals();
  std::function<void()> OnQuitSignal;
  // True once a quit signal has arrived (for modal loops that run outside the message loop).
  static bool QuitSignalled();

 private:
  bool DrainWakePipe();
  void Dispatch(const SDL_Event& event, std::vector<TInputMessage>& input);

  IClock& FClock;
  ISdlEventSink* FSink = nullptr;
  _XDisplay* FDisplay = nullptr;
  IForeignPoll* FForeign = nullptr;
  int FWakeRead = -1;
  int FWakeWrite = -1;
  bool FQuitReported = false;
};

}  // namespace saver
