// What the Windows back end's forms are made of (what it implements: win32_dialog_kit.h).
#include "backends/win32/win32_dialog_kit.h"

#include <commctrl.h>

namespace saver {

namespace {

// The system's dialog font: 8 points of the face the system gives dialogs.
constexpr WORD kDialogFontPoints = 8;
constexpr wchar_t kDialogFontFace[] = L"MS Shell Dlg 2";

// Each UTF-16 unit becomes one WORD and a zero word ends the string, so an empty text adds just
// that zero.
void PutText(std::vector<WORD>& words, const std::wstring& text) {
  for (wchar_t c : text) words.push_back(WORD(c));
  words.push_back(0);
}

}  // namespace

TDialogScale::TDialogScale(HWND dialog) {
  // MapDialogRect rounds to whole pixels: a large rectangle keeps the base units' fractions.
  RECT r{0, 0, 400, 800};
  // Four horizontal dialog units make one base width and eight vertical ones one base height, so
  // 400 by 800 units give a hundred times each: a base of 6 by 13 pixels comes back as 600 and
  // 1300. With no dialog, or when the mapping fails, both members keep their initial values.
  if (dialog && MapDialogRect(dialog, &r) && r.right > 0 && r.bottom > 0) {
    FBaseX100 = r.right;
    FBaseY100 = r.bottom;
  }
}

int32_t TDialogScale::X(int32_t designed) const { return MulDiv(designed, FBaseX100, kDesignBaseX * 100); }

int32_t TDialogScale::Y(int32_t designed) const { return MulDiv(designed, FBaseY100, kDesignBaseY * 100); }

// The edges are scaled, not the size, so rectangles that touch in the design still touch on
// screen. At a scale of 1.5, x 1 and width 1 give the edges 2 and 3, and a neighbour designed at x
// 2 starts at 3 as well.
RECT TDialogScale::Rect(int32_t x, int32_t y, int32_t width, int32_t height) const {
  const LONG left = X(x), top = Y(y);
  return RECT{left, top, LONG(X(x + width)), LONG(Y(y + height))};
}

std::vector<WORD> DialogTemplate(DWORD style, DWORD exStyle, const std::wstring& title, int32_t width,
                                 int32_t height) {
  // DLGTEMPLATE: style, extended style, no items, place and size; then no menu, the standard
  // class, the title, and the font (DS_SETFONT). The vector's memory is aligned for the DWORDs.
  std::vector<WORD> words;
  // Without DS_SETFONT the system would not read the point size and face that follow the title.
  const DWORD fullStyle = style | DS_SETFONT;
  words.push_back(LOWORD(fullStyle));
  words.push_back(HIWORD(fullStyle));
  words.push_back(LOWORD(exStyle));
  words.push_back(HIWORD(exStyle));
  words.push_back(0);  // items
  words.push_back(0);  // x
  words.push_back(0);  // y
  // The size in dialog units.
  words.push_back(WORD(MulDiv(width, 4, kDesignBaseX)));
  words.push_back(WORD(MulDiv(height, 8, kDesignBaseY)));
  words.push_back(0);                  // menu
  words.push_back(0);                  // class
  PutText(words, title);
  words.push_back(kDialogFontPoints);
  PutText(words, kDialogFontFace);
  return words;
}

// The static's initialiser runs on the first call only; later calls do nothing, even if that first
// registration failed.
void RegisterCommonControls() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                       ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

HWND CreateControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                   int id, const RECT& r) {
  HWND control = CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                 nullptr);
  // A new control draws in the system font until told otherwise. The font still belongs to the
  // parent's side, and TextWidth later asks the control for it.
  if (control) SendMessageW(control, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
  return control;
}

// Keeping the z-order matters because a dialog's Tab key follows it.
void PlaceControl(HWND control, const RECT& r) {
  if (control)
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result is in the parent's client pixels, as PlaceControl takes them; no control gives an
// empty rectangle.
RECT PlaceOf(HWND control) {
  RECT r{};
  if (!control) return r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int32_t TextWidth(HWND control, const std::wstring& text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // The accelerator mark is skipped and the character after it kept: "&Cut && Paste" is measured
    // as "Cut & Paste". A lone mark at the end stays.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  HDC dc = GetDC(control);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

std::wstring WindowText(HWND window) {
  // The reported length may exceed the real one, so the text is cut to the count actually copied.
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

// BM_SETCHECK sends the parent no click, and it does not clear the other radio buttons of a group.
void SetChecked(HWND button, bool checked) {
  SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The caller owns the new font and must delete it once no control uses it. Face and height come
// from the base, or from the stock GUI font when the base is null or unreadable.
HFONT DerivedFont(HFONT base, LONG weight, bool underline) {
  LOGFONTW font{};
  if (!base || !GetObjectW(base, sizeof font, &font)) GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = weight;
  font.lfUnderline = underline ? TRUE : FALSE;
  return CreateFontIndirectW(&font);
}

}  // namespace saver
