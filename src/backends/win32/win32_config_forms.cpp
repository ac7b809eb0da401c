// The configuration panel's modal forms on Windows: About and the playlist editor (what they
// implement: win32_config_view.h).
#include "backends/win32/win32_config_view.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "backends/win32/win32_windows.h"
#include "backends/win32/windows_text.h"

namespace saver {

namespace {

// Without WS_VISIBLE: the modal call shows the form itself once WM_INITDIALOG is done, so resizing
// and filling it happen unseen.
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Gives a modal form the designed client size, centred on the screen.
void SizeCentred(HWND dialog, int32_t width, int32_t height) {
  // AdjustWindowRectEx moves the left and top below zero, so the outer size is a difference of
  // edges. With borders of 3 and a caption of 23, a client of 354 x 211 becomes {-3, -26, 357,
  // 214}, which is 360 x 240; on a 1920 x 1080 screen that lands at (780, 420).
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int32_t w = frame.right - frame.left, h = frame.bottom - frame.top;
  const int32_t screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(dialog, nullptr, (screenW - w) / 2, (screenH - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// CR LF for every line break, as a multi-line field wants them.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR takes a following LF with it, so an existing CR LF stays one break: "a\r\nb\nc\rd"
    // comes out with three CR LF pairs, not four.
    if (text[i] == L'\r') {
      out += L"\r\n";
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else if (text[i] == L'\n') {
      out += L"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// ---- About ----

enum : int { kIdAboutIcon = 3000, kIdAboutTitle, kIdAboutText, kIdAboutLink, kIdAboutLine };

// Lives on ShowAbout's stack while the dialog runs; the window procedure reaches it through
// DWLP_USER. Spec is borrowed from the caller. The two fonts belong to ShowAbout, which deletes
// them after the dialog is gone.
struct TAboutForm {
  const TAboutSpec* Spec = nullptr;
  HFONT Bold = nullptr;
  HFONT Underlined = nullptr;
  HWND Link = nullptr;
};

// Runs inside WM_INITDIALOG. Places are given in designed units, and the TDialogScale of this
// dialog turns them into pixels.
void BuildAbout(HWND dialog, TAboutForm& form) {
  const TAboutSpec& about = *form.Spec;
  const TDialogScale s(dialog);
  SizeCentred(dialog, s.X(354), s.Y(211));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));

  HWND icon = CreateControl(dialog, L"STATIC", L"", WS_VISIBLE | SS_ICON, 0, kIdAboutIcon, s.Rect(16, 16, 32, 32));
  // Icon resource 1 of the running program, or the system's stock application icon when it has
  // none.
  HICON picture = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  if (!picture) picture = LoadIconW(nullptr, IDI_APPLICATION);
  SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);

  form.Bold = DerivedFont(font, FW_BOLD, false);
  HWND title = CreateControl(dialog, L"STATIC", WideFrom1252(about.Title), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                             kIdAboutTitle, s.Rect(64, 16, 281, 16));
  SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(form.Bold), FALSE);

  // The text scrolls when it is longer than its box.
  const std::wstring text = WithCrLf(WideFrom1252(about.Text));
  const RECT textBox = s.Rect(64, 48, 281, 85);
  // DT_CALCRECT draws nothing: it keeps the width given here and moves the bottom down to fit the
  // wrapped text. Without a DC the bottom stays 0, and the box gets no scroll bar.
  RECT needed{0, 0, textBox.right - textBox.left, 0};
  if (HDC dc = GetDC(dialog)) {
    // A fresh DC holds the system font; measuring with it would wrap the lines elsewhere than the
    // dialog's font does.
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextW(dc, text.c_str(), int(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
  }
  const bool scrolls = needed.bottom > textBox.bottom - textBox.top;
  CreateControl(dialog, L"EDIT", text, WS_VISIBLE | ES_MULTILINE | ES_READONLY | (scrolls ? WS_VSCROLL : 0), 0,
                kIdAboutText, textBox);

  form.Underlined = DerivedFont(font, FW_NORMAL, true);
  const std::wstring link = WideFrom1252(about.Link);
  RECT linkBox = s.Rect(64, 136, 193, 14);
  // SS_NOTIFY makes the label report clicks and take the mouse, which both the click and the hand
  // cursor in AboutProc depend on. An empty link is still created, but hidden.
  form.Link = CreateControl(dialog, L"STATIC", link, SS_LEFT | SS_NOPREFIX | SS_NOTIFY | SS_ENDELLIPSIS |
                                                         (link.empty() ? 0 : WS_VISIBLE),
                            0, kIdAboutLink, linkBox);
  SendMessageW(form.Link, WM_SETFONT, reinterpret_cast<WPARAM>(form.Underlined), FALSE);
  // As wide as its text, up to its designed width.
  linkBox.right = linkBox.left + std::min<int32_t>(TextWidth(form.Link, link) + 2, linkBox.right - linkBox.left);
  // Shrinking the label keeps the hand cursor and the clicks to the text itself. Unscaled, a text
  // 120 pixels wide gives a label of 122, while one of 250 is held at 193 and ends in an ellipsis.
  PlaceControl(form.Link, linkBox);

  CreateControl(dialog, L"STATIC", L"", WS_VISIBLE | SS_ETCHEDHORZ, 0, kIdAboutLine, s.Rect(8, 164, 338, 2));
  HWND close = CreateControl(dialog, L"BUTTON", WideFrom1252(about.CloseCaption),
                             WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, s.Rect(264, 176, 75, 25));
  SetFocus(close);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // Stored before the controls are made, because creating them already sends messages back to
    // this procedure.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    BuildAbout(dialog, *reinterpret_cast<TAboutForm*>(lParam));
    return FALSE;  // the focus is on Close
  }
  auto* form = reinterpret_cast<TAboutForm*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when there is no form to work with
  // yet.
  if (!form) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      // Enter presses the Close button, which is IDOK; Escape and the caption's close box arrive
      // as IDCANCEL although no control here has that identifier.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == kIdAboutLink && HIWORD(wParam) == STN_CLICKED) {
        if (form->Spec->LinkClick) form->Spec->LinkClick();
      }
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // The read-only text field asks for its colours with this message too, so only the link is
      // picked out. The brush returned is the system's own and must not be deleted.
      if (reinterpret_cast<HWND>(lParam) == form->Link) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == form->Link && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // A dialog procedure's return value only says that the message was handled; the result
        // itself goes in DWLP_MSGRESULT. TRUE there stops the default handling from putting the
        // arrow back.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- The playlist editor ----

enum : int {
  kIdMelodies = 4000,
  kIdMelodyAdd,
  kIdMelodyDelete,
  kIdMelodyDelAll,
  kIdMelodyUp,
  kIdMelodyDown,
  kIdSoundPreview,
  kIdPlay,
  kIdStop,
};

// The buttons that have rows to work on.
constexpr int kRowButtons[] = {kIdMelodyDelete, kIdMelodyDelAll, kIdMelodyUp, kIdMelodyDown, kIdPlay, kIdStop};

// Both pointers are borrowed from ShowPlaylistEditor's caller. The model is edited in place, so
// changes stay however the form is closed.
struct TEditorForm {
  TPlaylistEditorModel* Editor = nullptr;
  const TPlaylistEditorSpec* Spec = nullptr;
  HWND List = nullptr;
};

// Captions are looked up by control name. The designed text stands in only when the name is
// absent: an entry with an empty text gives an empty caption.
std::wstring EditorCaption(const TPlaylistEditorSpec& spec, const char* control, const wchar_t* designed) {
  const auto it = spec.Captions.find(control);
  return it == spec.Captions.end() ? std::wstring(designed) : WideFrom1252(it->second);
}

// The list and the buttons as the editor's model has them.
void ShowEditor(HWND dialog, const TEditorForm& form) {
  const TPlaylistEditorModel& editor = *form.Editor;
  // Drawing is off while the rows are replaced, to avoid flicker. Every path must reach the
  // matching TRUE below, or the list would stay frozen on screen.
  SendMessageW(form.List, WM_SETREDRAW, FALSE, 0);
  SendMessageW(form.List, LB_RESETCONTENT, 0, 0);
  int32_t widest = 0;
  for (const std::string& row : editor.Rows()) {
    const std::wstring text = WideFromUtf8(row);
    SendMessageW(form.List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    widest = std::max(widest, TextWidth(form.List, text));
  }
  // A list box does not work out its own scrolling width; it has to be told the widest row, here
  // with 8 pixels to spare.
  SendMessageW(form.List, LB_SETHORIZONTALEXTENT, WPARAM(widest + 8), 0);
  // Setting the selection by message sends no LBN_SELCHANGE, so this does not come back to the
  // model as a user's choice. An index of -1 clears the selection.
  SendMessageW(form.List, LB_SETCURSEL, WPARAM(editor.Selected()), 0);
  SendMessageW(form.List, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(form.List, nullptr, TRUE);
  const BOOL enabled = editor.ButtonsEnabled() ? TRUE : FALSE;
  for (int id : kRowButtons) EnableWindow(GetDlgItem(dialog, id), enabled);
  // A button that has just been disabled cannot keep the keyboard.
  HWND focus = GetFocus();
  // Add is not among kRowButtons, so it stays enabled and can take the focus. WM_NEXTDLGCTL also
  // moves the default-button border, which a bare SetFocus would not.
  if (!focus || !IsWindowEnabled(focus))
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kIdMelodyAdd)), TRUE);
}

// The picture buttons' glyphs: triangles and a square in the button's text colour.
void DrawGlyphButton(const DRAWITEMSTRUCT& item) {
  RECT r = item.rcItem;
  const bool pushed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
  // The glyph's half size, a fifth of the shorter side but at least 3. A 40 x 25 button gives a =
  // 5 and a centre of (20, 12): Up is then (15, 14), (25, 14), (20, 8), and Stop the square from
  // (16, 8) to (24, 16).
  const int a = std::max<int>(3, std::min<int>(r.right - r.left, r.bottom - r.top) / 5);
  POINT shape[4];
  int points = 3;
  switch (item.CtlID) {
    case kIdMelodyUp:
      shape[0] = {cx - a, cy + a / 2};
      shape[1] = {cx + a, cy + a / 2};
      shape[2] = {cx, cy - a / 2 - a / 2};
      break;
    case kIdMelodyDown:
      shape[0] = {cx - a, cy - a / 2};
      shape[1] = {cx + a, cy - a / 2};
      shape[2] = {cx, cy + a / 2 + a / 2};
      break;
    case kIdPlay:
      shape[0] = {cx - a / 2 - 1, cy - a};
      shape[1] = {cx - a / 2 - 1, cy + a};
      shape[2] = {cx + a, cy};
      break;
    default:  // Stop
      shape[0] = {cx - a + 1, cy - a + 1};
      shape[1] = {cx + a - 1, cy - a + 1};
      shape[2] = {cx + a - 1, cy + a - 1};
      shape[3] = {cx - a + 1, cy + a - 1};
      points = 4;
      break;
  }
  const COLORREF colour = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
  HGDIOBJ oldPen = SelectObject(item.hDC, pen);
  Polygon(item.hDC, shape, points);
  // The old objects go back first: a brush or pen still selected into a DC cannot be deleted.
  SelectObject(item.hDC, oldBrush);
  SelectObject(item.hDC, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(item.hDC, &focus);
  }
}

using TGetOpenFileName = BOOL(WINAPI*)(OPENFILENAMEW*);

// The system's file dialog, found when first needed: the saver does not load the common
// dialogs' library unless the user adds files.
TGetOpenFileName OpenFileDialog() {
  // Looked up once, and the outcome is kept, a failure included. The library is not released, so
  // the pointer stays valid.
  static const TGetOpenFileName function = []() -> TGetOpenFileName {
    HMODULE library = LoadLibraryW(L"comdlg32.dll");
    if (!library) return nullptr;
    return reinterpret_cast<TGetOpenFileName>(reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameW")));
  }();
  return function;
}

std::vector<std::string> ChooseAudioFiles(HWND owner, const std::string& initialFolder) {
  TGetOpenFileName open = OpenFileDialog();
  if (!open) return {};
  // OPENFILENAMEW holds only pointers, so the filter, the folder and the buffer must live until
  // the dialog returns.
  const std::wstring filter = AudioFileFilter();
  const std::wstring folder = WideFromUtf8(initialFolder);
  // Room for many files chosen at once.
  std::vector<wchar_t> buffer(64 * 1024, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = DWORD(buffer.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  // With OFN_EXPLORER a multiple selection comes back separated by null characters, the form
  // ChosenFiles splits; without it the names would be separated by spaces.
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  // Cancelling, an error and a selection too long for the buffer all end here, as an empty list.
  if (!open(&dialog)) return {};
  std::vector<std::string> chosen;
  for (const std::wstring& path : ChosenFiles(std::wstring_view(buffer.data(), buffer.size())))
    chosen.push_back(Utf8FromWide(path));
  return chosen;
}

// Commands that may change the rows leave the switch by break and redraw the form from the model;
// those that leave the rows alone return early.
void EditorCommand(HWND dialog, TEditorForm& form, int id, int code) {
  TPlaylistEditorModel& editor = *form.Editor;
  if (id == kIdMelodies) {
    if (code == LBN_SELCHANGE) editor.Select(int32_t(SendMessageW(form.List, LB_GETCURSEL, 0, 0)));
    return;
  }
  // Enter and Escape pass this test as well: the dialog manager sends them with code 0, which is
  // BN_CLICKED.
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDOK:
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return;
    case kIdMelodyAdd:
      editor.btnMelodyAddClick(ChooseAudioFiles(dialog, editor.InitialFolder()));
      break;
    case kIdMelodyDelete:
      editor.btnMelodyDeleteClick();
      break;
    case kIdMelodyDelAll:
      editor.btnMelodyDelAllClick();
      break;
    case kIdMelodyUp:
      editor.btnMelodyUpClick();
      break;
    case kIdMelodyDown:
      editor.btnMelodyDownClick();
      break;
    case kIdPlay:
      if (form.Spec->PlayClick) form.Spec->PlayClick();
      return;
    case kIdStop:
      if (form.Spec->StopClick) form.Spec->StopClick();
      return;
    default:
      return;
  }
  ShowEditor(dialog, form);
}

void BuildEditor(HWND dialog, TEditorForm& form) {
  const TPlaylistEditorSpec& spec = *form.Spec;
  const TDialogScale s(dialog);
  SizeCentred(dialog, s.X(486), s.Y(320));
  // There is no LBS_SORT, so list indexes match the model's rows. LBS_NOTIFY is what brings
  // LBN_SELCHANGE to EditorCommand.
  form.List = CreateControl(dialog, L"LISTBOX", L"",
                            WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            WS_EX_CLIENTEDGE, kIdMelodies, s.Rect(8, 8, 376, 304));
  SendMessageW(form.List, LB_SETITEMHEIGHT, 0, s.Y(16));
  const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD glyph = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  CreateControl(dialog, L"BUTTON", EditorCaption(spec, "btnMelodyAdd", L"Add..."), button, 0, kIdMelodyAdd,
                s.Rect(394, 8, 84, 25));
  CreateControl(dialog, L"BUTTON", EditorCaption(spec, "btnMelodyDelete", L"Remove"), button, 0, kIdMelodyDelete,
                s.Rect(394, 40, 84, 25));
  CreateControl(dialog, L"BUTTON", EditorCaption(spec, "btnMelodyDelAll", L"Remove All"), button, 0,
                kIdMelodyDelAll, s.Rect(394, 72, 84, 25));
  // The picture buttons are named for those who cannot see their glyphs.
  CreateControl(dialog, L"BUTTON", L"Up", glyph, 0, kIdMelodyUp, s.Rect(394, 112, 40, 25));
  CreateControl(dialog, L"BUTTON", L"Down", glyph, 0, kIdMelodyDown, s.Rect(438, 112, 40, 25));
  CreateControl(dialog, L"STATIC", EditorCaption(spec, "lblSoundPreview", L"Sound Preview"),
                WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, kIdSoundPreview, s.Rect(394, 150, 84, 13));
  CreateControl(dialog, L"BUTTON", L"Play", glyph, 0, kIdPlay, s.Rect(394, 168, 40, 25));
  CreateControl(dialog, L"BUTTON", L"Stop", glyph, 0, kIdStop, s.Rect(438, 168, 40, 25));
  CreateControl(dialog, L"BUTTON", EditorCaption(spec, "btnClose", L"Close"), button, 0, IDCANCEL,
                s.Rect(394, 287, 84, 25));
  // Before ShowEditor, which sends the keyboard to Add when it finds no enabled control holding
  // it.
  SetFocus(form.List);
  ShowEditor(dialog, form);
}

INT_PTR CALLBACK EditorProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    BuildEditor(dialog, *reinterpret_cast<TEditorForm*>(lParam));
    return FALSE;  // the focus is on the list
  }
  auto* form = reinterpret_cast<TEditorForm*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!form) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      EditorCommand(dialog, *form, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      DrawGlyphButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::wstring AudioFileFilter() {
  std::wstring filter;
  for (const TAudioFileFilter& f : kAudioFileFilters) {
    filter += WideFrom1252(f.Name);
    filter += L'\0';
    filter += WideFrom1252(f.Patterns);
    filter += L'\0';
  }
  // The closing null ends the list of pairs. A name "A" with patterns "*.x" gives A, null, *.x,
  // null, null; the string must be passed on with its embedded nulls intact.
  filter += L'\0';
  return filter;
}

// One file comes as a single full path and is returned as it is. Several come as a folder and bare
// names: "C:\Music", "a.mp3", "b.mp3" become "C:\Music\a.mp3" and "C:\Music\b.mp3". An empty
// string ends the list, so a buffer starting with null gives no files.
std::vector<std::wstring> ChosenFiles(std::wstring_view buffer) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start < buffer.size() && buffer[start] != L'\0') {
    size_t end = buffer.find(L'\0', start);
    if (end == std::wstring_view::npos) end = buffer.size();
    parts.emplace_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() <= 1) return parts;
  // A folder, then the names of the files in it.
  std::wstring folder = parts.front();
  // A drive's root, such as "C:\", already ends in a backslash.
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  std::vector<std::wstring> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
  return files;
}

void TWin32ConfigView::ShowAbout(const TAboutSpec& about) {
  RegisterCommonControls();
  TAboutForm form;
  form.Spec = &about;
  const std::vector<WORD> shape = DialogTemplate(kModalStyle, 0, WideFrom1252(about.Caption), 354, 211);
  HWND owner = FWindows.Main().Window().Handle();
  // Returns only once the dialog is closed, so the procedure may keep pointers to the local form
  // and to the caller's spec until then.
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(shape.data()), owner,
                          AboutProc, reinterpret_cast<LPARAM>(&form));
  if (form.Bold) DeleteObject(form.Bold);
  if (form.Underlined) DeleteObject(form.Underlined);
}

void TWin32ConfigView::ShowPlaylistEditor(TPlaylistEditorModel& editor, const TPlaylistEditorSpec& spec) {
  RegisterCommonControls();
  TEditorForm form;
  form.Editor = &editor;
  form.Spec = &spec;
  const std::vector<WORD> shape =
      DialogTemplate(kModalStyle, 0, EditorCaption(spec, "TPlaylistWindow", L"My Playlist"), 486, 320);
  HWND owner = FWindows.Main().Window().Handle();
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(shape.data()), owner,
                          EditorProc, reinterpret_cast<LPARAM>(&form));
}

}  // namespace saver
