#pragma once
// Dialogs of the desktop back end.
//
// Implements:
//  [x] message boxes: a window of our own with the text and an OK button, drawn with the font
//      engine (SDL's message box depends on helper programs that desktops may lack); Return,
//      Escape, the button or the window's close button dismiss it; on standard error when there
//      is no display or no font
//  [x] the exit banner: a borderless window exactly the picture's size, centred on the primary
//      monitor, with a drawn close glyph (21 x 21, 8 pixels from the top and right edges), run
//      modally until a click; the hand cursor over a linked picture and over the glyph
//  [ ] the glyph's "Close" hint (SDL has no tooltips)
#include <cstdint>

#include "platform/dialogs.h"

namespace saver {

class TSdlWindowServices;
class TFontEngine;

inline constexpr char kExitBannerCaption[] = "Exit Banner";
inline constexpr int32_t kCloseGlyphSize = 21;
inline constexpr int32_t kCloseGlyphMargin = 8;

// Where the close glyph sits on a banner `bannerWidth` wide.
TRect CloseGlyphRect(int32_t bannerWidth);
// Draws the close glyph into `rect` of `target`.
void DrawCloseGlyph(TBitmap32& target, const TRect& rect);

class TSdlDialogs : public IDialogs {
 public:
  // `windows`: null when no display is open.
  TSdlDialogs(TSdlWindowServices* windows, TFontEngine* fonts) : FWindows(windows), FFonts(fonts) {}
  void MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) override;
  // Linux keeps no report of a program's failure for the user: the message box shows the reason.
  bool ShowsFailureReasons() const override { return true; }
  bool ShowExitBanner(const TBitmap32& picture, bool linked) override;

 private:
  bool ShowMessageWindow(const std::string& text, const std::string& caption);

  TSdlWindowServices* FWindows;
  TFontEngine* FFonts;
};

}  // namespace saver
