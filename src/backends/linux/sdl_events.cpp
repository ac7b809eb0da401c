// The event source of the desktop back end (what it implements: sdl_events.h).
#include "backends/linux/sdl_events.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

namespace saver {
namespace {

// Once set it stays set for the rest of the process. Wait and QuitSignalled both read it, so a
// modal loop can see the quit without taking it away from the message loop.
volatile sig_atomic_t gQuitSignal = 0;
// The handler gets no object pointer, so the write end of the wake pipe is published here; -1
// means there is none to write to.
std::atomic<int> gSignalWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free fd");

// Runs in signal context, so it does no more than set the flag and write a byte. The flag goes
// first: whoever is woken by the byte must already find it set. errno is put back because the
// interrupted code may be about to read it.
void NoteQuitSignal(int) {
  const int savedErrno = errno;
  gQuitSignal = 1;
  const int fd = gSignalWakeFd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

uint32_t KeyFromScancode(SDL_Scancode scancode) {
  // Each range maps by offset, for example F5 gives 112 + 4 = 116 and keypad 7 gives 97 + 6 = 103.
  // F13 to F24 need a range of their own because SDL's scancodes do not continue from F12, and
  // keypad 0 is in the switch because SDL numbers it after keypad 9.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return 112 + uint32_t(scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return 124 + uint32_t(scancode - SDL_SCANCODE_F13);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return 97 + uint32_t(scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    default: return 0xFF;
  }
}

}  // namespace

uint32_t VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode) {
  // SDL's letter keycodes are lower case and virtual keys are upper case: SDLK_c is two past
  // SDLK_a, so it gives 'A' + 2 = 67.
  if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return uint32_t(key);
  return KeyFromScancode(scancode);
}

bool TranslateInput(const SDL_Event& event, TPoint cursor, TInputMessage& out) {
  // Clears whatever the caller's message held, so mouse messages leave with no key code in WParam.
  out = TInputMessage{};
  out.Pos = cursor;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      out.Msg = WM_MOUSEMOVE;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: out.Msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: out.Msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: out.Msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: out.Msg = down ? kWmXButtonDown : kWmXButtonUp; break;
      }
      return true;
    }
    case SDL_MOUSEWHEEL:
      out.Msg = kWmMouseWheel;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Scancode scancode = event.key.keysym.scancode;
      // The system posts keys typed with Alt held, Alt itself and F10 as system keys.
      const bool system = (event.key.keysym.mod & KMOD_ALT) != 0 || scancode == SDL_SCANCODE_LALT ||
                          scancode == SDL_SCANCODE_RALT || scancode == SDL_SCANCODE_F10;
      // Alt+F4 leaves as WM_SYSKEYDOWN with WParam 115. Alt is also recognised by scancode, so its
      // own messages do not depend on the modifier state.
      out.Msg = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
      out.WParam = VirtualKeyOf(event.key.keysym.sym, scancode);
      return true;
    }
    default:
      return false;
  }
}

TSdlEvents::TSdlEvents(IClock& clock) : FClock(clock) {
  int fds[2];
  // Non-blocking at both ends: draining stops when the pipe is empty, and a write to a full pipe
  // fails instead of stalling a thread or the signal handler. If the call fails, both ends stay -1
  // and Wake does nothing.
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    FWakeRead = fds[0];
    FWakeWrite = fds[1];
  }
}

TSdlEvents::~TSdlEvents() {
  int expected = FWakeWrite;
  // Withdraws the descriptor only if it is still this object's, and before closing it, so the
  // handler cannot write to a number that has since been reused.
  gSignalWakeFd.compare_exchange_strong(expected, -1);
  if (FWakeRead >= 0) close(FWakeRead);
  if (FWakeWrite >= 0) close(FWakeWrite);
}

void TSdlEvents::InstallQuitSignals() {
  gSignalWakeFd.store(FWakeWrite);
  struct sigaction action {};
  action.sa_handler = NoteQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action of the signal just delivered. poll() is interrupted
  // in spite of SA_RESTART, which Wait allows for.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TSdlEvents::QuitSignalled() { return gQuitSignal != 0; }

void TSdlEvents::Wake() {
  if (FWakeWrite < 0) return;
  const char byte = 1;
  // The result is ignored: when the pipe is full, the bytes already in it will wake the loop.
  [[maybe_unused]] ssize_t written = write(FWakeWrite, &byte, 1);
}

// Any number of pending wakes collapses into a single true.
bool TSdlEvents::DrainWakePipe() {
  if (FWakeRead < 0) return false;
  bool any = false;
  char buffer[64];
  while (read(FWakeRead, buffer, sizeof buffer) > 0) any = true;
  return any;
}

void TSdlEvents::Dispatch(const SDL_Event& event, std::vector<TInputMessage>& input) {
  TInputMessage msg;
  const bool isInput = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                       event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL ||
                       event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  if (isInput) {
    // Unwanted input is dropped here, after it has already left SDL's queue.
    if (FSink && !FSink->InputWanted()) return;
    if (TranslateInput(event, FSink ? FSink->CursorPos() : TPoint{}, msg)) input.push_back(msg);
    return;
  }
  if (FSink) FSink->HandleWindowEvent(event);
}

// Each exit returns true, even with `input` empty, as after a wake or a passed deadline.
bool TSdlEvents::Wait(std::optional<uint64_t> deadline, bool, std::vector<TInputMessage>& input) {
  for (;;) {
    // Drained before the flag is tested: a signal arriving after the test leaves its byte in the
    // pipe, and poll() returns at once.
    bool woken = DrainWakePipe();
    if (gQuitSignal && !FQuitReported) {
      // Set before the callback, since gQuitSignal is never cleared and would otherwise be
      // reported on every pass.
      FQuitReported = true;
      if (OnQuitSignal) OnQuitSignal();
      woken = true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) Dispatch(event, input);
    }
    if (woken || !input.empty()) return true;

    int timeout = -1;
    if (deadline) {
      const uint64_t now = FClock.NowMs();
      if (now >= *deadline) return true;
      // With a deadline of 5000 and a clock at 4800 the wait is 200 ms. A cut-off longer wait is
      // simply computed again on the next pass.
      timeout = int(std::min<uint64_t>(*deadline - now, INT_MAX));
    }
    // Presenting reads the server's replies, and with them any events behind them: those wait in
    // Xlib's queue, where poll() cannot see them.
    if (FDisplay && XEventsQueued(FDisplay, QueuedAfterFlush) > 0) continue;
    std::vector<pollfd> fds;
    if (FWakeRead >= 0) fds.push_back(pollfd{FWakeRead, POLLIN, 0});
    if (FDisplay) fds.push_back(pollfd{ConnectionNumber(FDisplay), POLLIN, 0});
    // Marks where the foreign descriptors begin, so that after poll() only those are handed back.
    const size_t own = fds.size();
    if (FForeign) {
      std::vector<pollfd> foreign;
      const int limit = FForeign->Prepare(foreign);
      // The shorter limit wins: 50 against 200, or against -1, gives 50. When it runs out the loop
      // goes round again rather than returning.
      if (limit >= 0 && (timeout < 0 || limit < timeout)) timeout = limit;
      fds.insert(fds.end(), foreign.begin(), foreign.end());
    }
    // errno is read here, before the foreign dispatch can change it. An interruption is no
    // failure: the next pass looks at the quit flag.
    const bool failed = poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR;
    // Called after a timeout too, so each Prepare is followed by its Dispatch.
    if (FForeign) FForeign->Dispatch(std::vector<pollfd>(fds.begin() + std::ptrdiff_t(own), fds.end()));
    // Returns to the caller instead of spinning on a poll() that keeps failing.
    if (failed) return true;
  }
}

}  // namespace saver
