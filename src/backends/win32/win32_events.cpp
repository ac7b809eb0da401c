// The event source of the Windows back end (what it implements: win32_events.h).
#include "backends/win32/win32_events.h"

#include <algorithm>

namespace saver {

bool TranslateInput(const MSG& msg, TInputMessage& out) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      break;
    default:
      return false;
  }
  out.Msg = msg.message;
  out.WParam = uint32_t(msg.wParam);
  // The cursor's place when the message was queued, in screen coordinates (the client
  // coordinates of lParam would differ between windows).
  out.Pos = TPoint{int32_t(msg.pt.x), int32_t(msg.pt.y)};
  return true;
}

TWin32Events::TWin32Events(IClock& clock) : FClock(clock) {
  FWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

TWin32Events::~TWin32Events() {
  if (FWake) CloseHandle(FWake);
}

void TWin32Events::Wake() { SetEvent(FWake); }

void TWin32Events::Dispatch(MSG& msg) {
  if (DialogMessage && DialogMessage(msg)) return;
  DispatchMessageW(&msg);
}

bool TWin32Events::Wait(std::optional<uint64_t> deadline, bool, std::vector<TInputMessage>& input) {
  if (FQuit) return false;
  for (;;) {
    bool handled = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      handled = true;
      if (msg.message == WM_QUIT) {
        FQuit = true;
        return false;
      }
      TInputMessage in;
      if (TranslateInput(msg, in)) {
        if (!InputWanted || InputWanted()) input.push_back(in);
        // Input for the saver's own windows stops with the hook; other windows (dialogs and
        // their controls) get theirs as well.
        if (!IsOwnWindow || !IsOwnWindow(msg.hwnd)) Dispatch(msg);
        return true;  // the hook sees each input before anything queued after it
      }
      Dispatch(msg);
    }
    if (handled) return true;
    DWORD timeout = INFINITE;
    if (deadline) {
      const uint64_t now = FClock.NowMs();
      if (now >= *deadline) return true;
      timeout = DWORD(std::min<uint64_t>(*deadline - now, 0x7FFFFFFF));
    }
    const DWORD r = MsgWaitForMultipleObjectsEx(1, &FWake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 || r == WAIT_TIMEOUT || r == WAIT_FAILED) return true;
    // A message arrived: take it on the next round.
  }
}

}  // namespace saver
