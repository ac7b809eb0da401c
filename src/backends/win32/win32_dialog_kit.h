#pragma once
// What the Windows back end's forms are made of: dialogs from templates built in memory (the
// frame and the font; the controls are made in code), the designed layout scaled as dialog units
// scale with the dialog's font, and the controls themselves.
//
// Implements:
//  [x] empty dialog templates in memory, with the system's dialog font
//  [x] designed pixel positions scaled by the dialog font's base units
//  [x] child controls with the dialog's font, their text measured in it
//  [x] the common controls registered once
#include "backends/win32/windows_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace saver {

// The designed positions are pixels for a dialog font whose base units are 6 x 13 pixels (8
// points at 96 dots per inch). A dialog scales them with the base units of its own font, as the
// dialog manager scales dialog units: a designed pixel is two thirds of a horizontal and eight
// thirteenths of a vertical dialog unit.
inline constexpr int32_t kDesignBaseX = 6;
inline constexpr int32_t kDesignBaseY = 13;

class TDialogScale {
 public:
  // The scale of the design itself (one to one).
  TDialogScale() = default;
  // The scale of `dialog`'s font.
  explicit TDialogScale(HWND dialog);
  int32_t X(int32_t designed) const;
  int32_t Y(int32_t designed) const;
  // A designed rectangle (left, top, width, height) in pixels.
  RECT Rect(int32_t x, int32_t y, int32_t width, int32_t height) const;

 private:
  // The base units in hundredths of a pixel.
  int32_t FBaseX100 = kDesignBaseX * 100;
  int32_t FBaseY100 = kDesignBaseY * 100;
};

// An empty dialog template (no controls) in the system's dialog font, of the designed client
// size (the controls are made and laid out in code).
std::vector<WORD> DialogTemplate(DWORD style, DWORD exStyle, const std::wstring& title, int32_t width = 0,
                                 int32_t height = 0);

// The list view, tab, track bar and up-down controls.
void RegisterCommonControls();

// A child control of `parent` at `r` (pixels), in the parent's font.
HWND CreateControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                   int id, const RECT& r);
// Moves a child control to `r`, in its parent's coordinates.
void PlaceControl(HWND control, const RECT& r);
// The control's place in its parent's coordinates.
RECT PlaceOf(HWND control);

// The width of `text` in the control's font, without the accelerator's ampersands.
int32_t TextWidth(HWND control, const std::wstring& text);

// A window's text, and a button's tick.
std::wstring WindowText(HWND window);
void SetChecked(HWND button, bool checked);
bool IsChecked(HWND button);

// A font like `base` with another weight or an underline (the caller deletes it).
HFONT DerivedFont(HFONT base, LONG weight, bool underline);

}  // namespace saver
