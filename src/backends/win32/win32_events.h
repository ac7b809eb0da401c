#pragma once
// The event source of the Windows back end: the message loop waits on the thread's message queue
// and on an event that other threads set to hand work over.
//
// Implements:
//  [x] IEventSource::Wait with a deadline (MsgWaitForMultipleObjectsEx), waking at once on
//      Wake() from any thread (an auto-reset event: a wake-up is never lost, even one that comes
//      before the wait)
//  [x] every queued message retrieved and dispatched; WM_QUIT ends the loop
//  [x] input as the queue carries it (mouse moves with the cursor's screen position, buttons,
//      wheel, keys and system keys with their virtual-key codes) handed to the loop's hook; input
//      for the saver's own windows is the hook's alone (their window procedure never sees it), so
//      no default key handling (Alt+F4, the window menu) runs ahead of the exit rules. Activation
//      and focus changes are sent, not posted, so they never become input
//  [x] a modeless dialog's keyboard interface (Tab, arrows, accelerators, Enter and Escape,
//      characters for its edit fields) for the messages of its windows
#include "backends/win32/windows_api.h"

#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/event_source.h"
#include "platform/input.h"

namespace saver {

// The portable form of a queued input message; false when the message is not input.
bool TranslateInput(const MSG& msg, TInputMessage& out);

class TWin32Events : public IEventSource {
 public:
  explicit TWin32Events(IClock& clock);
  ~TWin32Events() override;
  TWin32Events(const TWin32Events&) = delete;
  TWin32Events& operator=(const TWin32Events&) = delete;

  bool Wait(std::optional<uint64_t> deadline, bool workersAlive,
            std::vector<TInputMessage>& input) override;
  void Wake() override;

  // Whether input goes to the hook now (false while a host owns it: the preview), and whether a
  // window is one of the saver's own (its input is not dispatched to it). Set by the window
  // services.
  std::function<bool()> InputWanted;
  std::function<bool(HWND)> IsOwnWindow;
  // The dialog that shows now without a loop of its own (the configuration panel): given every
  // message before it is dispatched, true when it took the message (IsDialogMessage).
  std::function<bool(MSG&)> DialogMessage;
  bool QuitReceived() const { return FQuit; }

 private:
  void Dispatch(MSG& msg);

  IClock& FClock;
  HANDLE FWake = nullptr;
  bool FQuit = false;
};

}  // namespace saver
