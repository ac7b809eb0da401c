#pragma once
// Dialog services: message boxes (and later the file-open dialog, the configuration panel and the
// exit banner window). Main thread only.
#include <string>

#include "draw/bitmap32.h"

namespace saver {

enum class TMessageIcon { None, Information, Warning, Error };

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // A modal message box with an OK button. `text` and `caption` are 8-bit package text.
  virtual void MessageBox(const std::string& text, const std::string& caption,
                          TMessageIcon icon) = 0;
  // Whether a failure's own reason goes into its message box, below the message: where no system
  // report keeps it and whoever started the program rarely sees its standard error (a desktop
  // entry, a screen locker).
  virtual bool ShowsFailureReasons() const { return false; }
  // The exit banner: a borderless window exactly the picture's size, centred on the screen, with a
  // close glyph (21 x 21, 8 pixels from the top and right edges, hint "Close"), shown modally.
  // `linked`: the picture shows the hand cursor. Returns true when the picture was clicked (the
  // caller then opens the banner's address), false when the window was closed otherwise.
  virtual bool ShowExitBanner(const TBitmap32& picture, bool linked) = 0;
};

}  // namespace saver
