#pragma once
// Dialogs of the Windows back end.
//
// Implements:
//  [x] message boxes: the system's, without an owner window, with the icon asked for
//  [x] the exit banner: a borderless topmost window exactly the picture's size, centred on the
//      primary monitor, with the system's close glyph (21 x 21, 8 pixels from the top and right
//      edges) and its "Close" hint, run modally until a click; the hand cursor over a linked
//      picture
#include "platform/dialogs.h"

namespace saver {

inline constexpr int32_t kCloseGlyphSize = 21;
inline constexpr int32_t kCloseGlyphMargin = 8;

class TWin32WindowServices;

class TWin32Dialogs : public IDialogs {
 public:
  explicit TWin32Dialogs(TWin32WindowServices& windows) : FWindows(windows) {}
  void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) override;
  bool ShowExitBanner(const TBitmap32& picture, bool linked) override;

 private:
  TWin32WindowServices& FWindows;
};

}  // namespace saver
