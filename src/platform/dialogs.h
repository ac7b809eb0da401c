#pragma once
// Dialog services: message boxes (and later the file-open dialog, the configuration panel and the
// exit banner window). Main thread only.
#include <string>

namespace saver {

enum class TMessageIcon { None, Information, Warning, Error };

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // A modal message box with an OK button. `text` and `caption` are 8-bit package text.
  virtual void MessageBox(const std::string& text, const std::string& caption,
                          TMessageIcon icon) = 0;
};

}  // namespace saver
