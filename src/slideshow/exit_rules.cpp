#include "slideshow/exit_rules.h"

#include <cstdint>
#include <cstdlib>

namespace saver {

namespace {

// A move of exactly this many pixels does not count.
constexpr int64_t kMoveTolerance = 5;

bool IsKeyMessage(uint32_t msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

// The activation messages count as button presses where they reach the hook (they are sent, not
// posted, on the system the rules come from, so in practice they never do).
bool IsButtonMessage(uint32_t msg) {
  return msg == WM_ACTIVATE || msg == WM_ACTIVATEAPP || msg == WM_NCACTIVATE ||
         msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
}

}  // namespace

TExitDecision DecideExit(const TInputMessage& msg, TPoint cursor, TPoint reference,
                         const TExitRules& rules) {
  TExitDecision d;
  if (msg.Msg == WM_MOUSEMOVE) {
    // The system's cursor position, not the message's own coordinates.
    d.Moved = std::abs(int64_t(cursor.X) - reference.X) > kMoveTolerance ||
              std::abs(int64_t(cursor.Y) - reference.Y) > kMoveTolerance;
    d.ShowPresentationPanel = rules.Presentation && d.Moved;
    if (!rules.MouseMove && d.Moved) {
      d.ShowCursor = true;
    } else {
      d.Exit = d.Moved;
    }
  } else {
    d.PresentationClick = rules.Presentation && msg.Msg == WM_LBUTTONDOWN;
    d.Exit = (IsKeyMessage(msg.Msg) && rules.Keyboard) ||
             (IsButtonMessage(msg.Msg) && rules.MouseButton) ||
             (rules.Escape && msg.Msg == WM_KEYDOWN && msg.WParam == VK_ESCAPE);
  }
  if (d.Exit && msg.Msg == WM_KEYDOWN && msg.WParam == VK_F1) d.UseF1Address = true;
  if (d.Exit && msg.Msg == WM_KEYDOWN && msg.WParam == VK_F2) {
    d.Exit = false;
    d.SetWallpaper = true;
  }
  return d;
}

}  // namespace saver
