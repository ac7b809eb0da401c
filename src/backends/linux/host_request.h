#pragma once
// How a screen locker starts the saver inside a window of its own. XScreenSaver runs its display
// programs with "-root" (draw on the root window, or on the window named by XSCREENSAVER_WINDOW
// when the locker set it) or "-window-id ID"; a program line that names no option at all can still
// be told the window through XSCREENSAVER_WINDOW. Anything else is the screen-saver command line.
//
// Implements:
//  [x] -window-id ID / --window-id ID / -window-id=ID, ID decimal or 0x hex
//  [x] -root / --root, honouring XSCREENSAVER_WINDOW
//  [x] XSCREENSAVER_WINDOW alone, when the command line is empty
#include <cstdint>
#include <string>
#include <vector>

namespace saver {

inline constexpr char kXScreenSaverWindowVariable[] = "XSCREENSAVER_WINDOW";

enum class THostKind { None, Window, Root };

struct THostRequest {
  THostKind Kind = THostKind::None;
  uint64_t Window = 0;  // for THostKind::Window
  std::string Error;    // a host option with a malformed window id
};

// `environmentWindow`: the value of XSCREENSAVER_WINDOW, or null when it is not set.
THostRequest ParseHostRequest(const std::vector<std::string>& args, const char* environmentWindow);

// A window id as X clients print them: decimal, or hexadecimal after "0x"; false when `text` is
// not one (or is 0, which names no window).
bool ParseWindowId(const std::string& text, uint64_t& id);

}  // namespace saver
