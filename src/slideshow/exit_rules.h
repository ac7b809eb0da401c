#pragma once
// The exit rules: what one input message means to a running saver, decided from the message, the
// cursor and the exit settings alone, so that every rule can be checked without a show.
#include "draw/types.h"
#include "platform/input.h"

namespace saver {

struct TExitRules {
  bool MouseMove = true;    // "ExitMouseMove"
  bool MouseButton = true;  // "ExitMouseButton"
  bool Keyboard = true;     // "ExitKeyboard"
  bool Escape = true;       // "ExitESC"
  bool Presentation = false;
};

struct TExitDecision {
  // The cursor moved more than 5 pixels away from the reference point in either direction.
  bool Moved = false;
  // Presentation: a counted move shows the control panel (and the cursor) and becomes the new
  // reference point.
  bool ShowPresentationPanel = false;
  // A counted move that does not end the saver shows the cursor.
  bool ShowCursor = false;
  // Presentation: a left button press, which moves on unless it is on the control panel.
  bool PresentationClick = false;
  // F1 ended the saver: its address replaces the exit address.
  bool UseF1Address = false;
  // F2 sets the wallpaper instead of ending the saver.
  bool SetWallpaper = false;
  bool Exit = false;
};

// The decision for `msg`, with the system cursor at `cursor` and movement measured from
// `reference`.
TExitDecision DecideExit(const TInputMessage& msg, TPoint cursor, TPoint reference,
                         const TExitRules& rules);

}  // namespace saver
