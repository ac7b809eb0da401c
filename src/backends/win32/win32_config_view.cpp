// The configuration panel on Windows (what it implements: win32_config_view.h).
#include "backends/win32/win32_config_view.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/win32_events.h"
#include "backends/win32/win32_windows.h"
#include "backends/win32/windows_text.h"
#include "platform/settings_store.h"
#include "runtime/message_loop.h"

namespace saver {

namespace {

using enum TPanelControlKind;

// The rows' controls take identifiers from here on, in table order; Close is the dialog's cancel
// button (Enter and Escape press it: the panel's default and cancel button).
constexpr int kFirstRowId = 1000;
constexpr int kIdClose = IDCANCEL;

constexpr DWORD kChildDialogStyle = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;

const TPanelControl& ControlOf(size_t row) { return PanelControls()[row]; }

// A check box's tick in the list view's state image.
bool StateChecked(UINT state) { return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2; }

std::optional<int32_t> ParseNumber(const std::wstring& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int32_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  return value;
}

// With visual styles a page has the page control's background, as property sheets' pages do.
// The theme library is found when first needed: without it, or without styles, pages keep the
// dialog's face colour.
void ThemePageBackground(HWND page) {
  using TEnableThemeDialogTexture = HRESULT(WINAPI*)(HWND, DWORD);
  constexpr DWORD kEnableTab = 0x2 | 0x4;  // ETDT_ENABLE | ETDT_USETABTEXTURE
  static const TEnableThemeDialogTexture enable = []() -> TEnableThemeDialogTexture {
    HMODULE library = LoadLibraryW(L"uxtheme.dll");
    if (!library) return nullptr;
    return reinterpret_cast<TEnableThemeDialogTexture>(
        reinterpret_cast<void*>(GetProcAddress(library, "EnableThemeDialogTexture")));
  }();
  if (enable) enable(page, kEnableTab);
}

RECT ToRect(const TPanelRect& r) { return RECT{r.X, r.Y, r.Right(), r.Bottom()}; }

// Whether a row's control starts a group of the dialog's keyboard (arrows move within one, Tab
// goes from one to the next): the first control of a group box, one of another kind than the
// control before it, a radio button of another group.
bool StartsGroup(size_t row, std::optional<size_t> previous) {
  if (!previous) return true;
  const TPanelControl& control = ControlOf(row);
  const TPanelControl& before = ControlOf(*previous);
  if (before.Kind == Group || before.Kind == Page || before.Kind != control.Kind) return true;
  return control.Kind == RadioButton && before.Binding.Value != control.Binding.Value;
}

}  // namespace

// ---- TWin32PreviewSurface ----

void TWin32PreviewSurface::SetSize(int32_t width, int32_t height) {
  TMemorySurface::SetSize(width, height);
  if (FControl) InvalidateRect(FControl, nullptr, FALSE);
}

void TWin32PreviewSurface::CanvasChanged(const TRect& rect) {
  if (!FControl || rect.IsEmpty()) return;
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  InvalidateRect(FControl, &r, FALSE);
}

void TWin32PreviewSurface::Attach(HWND control) {
  FControl = control;
  if (FControl) InvalidateRect(FControl, nullptr, FALSE);
}

void TWin32PreviewSurface::Paint(HDC dc, const RECT& area) const {
  const int32_t w = std::min<int32_t>(FCanvas.Width(), area.right - area.left);
  const int32_t h = std::min<int32_t>(FCanvas.Height(), area.bottom - area.top);
  if (!FCanvas.Empty() && w > 0 && h > 0) {
    const BITMAPINFO info = TopDownDibInfo(FCanvas.Width(), FCanvas.Height());
    // The top-down source counts its rows from the top.
    StretchDIBits(dc, area.left, area.top, w, h, 0, 0, w, h, FCanvas.Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  // What the canvas does not cover.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  const RECT right{area.left + std::max(w, 0), area.top, area.right, area.bottom};
  const RECT below{area.left, area.top + std::max(h, 0), area.left + std::max(w, 0), area.bottom};
  if (right.right > right.left) FillRect(dc, &right, face);
  if (below.bottom > below.top) FillRect(dc, &below, face);
}

// ---- TWin32ConfigView ----

TWin32ConfigView::TWin32ConfigView(TWin32WindowServices& windows, TWin32Events& events, TMessageLoop& loop)
    : FWindows(windows), FEvents(events), FLoop(loop) {}

TWin32ConfigView::~TWin32ConfigView() {
  Destroy();
  if (FClaim) CloseHandle(FClaim);
}

namespace {

// The main form's property that marks it as the panel of a saver: its value is the saver's key.
constexpr wchar_t kPanelProperty[] = L"LumivaneSaverPanel";

struct TPanelSearch {
  uintptr_t Key;
  HWND Found = nullptr;
};

BOOL CALLBACK FindPanel(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<TPanelSearch*>(data);
  if (reinterpret_cast<uintptr_t>(GetPropW(hwnd, kPanelProperty)) != search->Key) return TRUE;
  search->Found = hwnd;
  return FALSE;
}

}  // namespace

bool TWin32ConfigView::ClaimPanel(const std::string& saverName) {
  if (FClaim) return true;
  // The registry keeps a saver's settings under its name, letter case aside.
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a of the name in lower case
  for (char c : SettingsFoldName(saverName)) hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
  // Never 0, which is no property at all.
  const uintptr_t key = uintptr_t(hash) | 1;
  wchar_t name[64];
  swprintf(name, 64, L"Local\\LumivaneSaverPanel-%016llx", static_cast<unsigned long long>(hash));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (!mutex) return true;  // no way to tell: this run shows its panel
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    // The form is marked while it shows the panel.
    FClaim = mutex;
    FClaimKey = key;
    return true;
  }
  CloseHandle(mutex);
  TPanelSearch search{key};
  EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&search));
  if (search.Found) {
    if (IsIconic(search.Found)) ShowWindow(search.Found, SW_RESTORE);
    SetForegroundWindow(search.Found);
  }
  // Without its form found yet, the other run is still starting: its panel shows all the same.
  return false;
}

void TWin32ConfigView::Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) {
  Destroy();
  FSpec = spec;
  FModel = &model;
  FPanelEvents = std::move(events);
  TWin32MainWindow& form = FWindows.Main();
  if (!form.Window().Exists()) return;  // nothing to host the panel
  if (!FSpec.Title.empty()) form.SetCaption(FSpec.Title);
  Build();
  if (!FPanel) return;
  Refresh();
  form.Window().OnMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return MainMessage(msg, wParam, lParam, result);
  };
  FEvents.DialogMessage = [this](MSG& msg) { return KeyboardMessage(msg); };
  ShowWindow(FPanel, SW_SHOWNA);
  if (FClaim) SetPropW(form.Window().Handle(), kPanelProperty, reinterpret_cast<HANDLE>(FClaimKey));
  // Where the keyboard starts: the page control, as the form's first control.
  FLastFocus = FTabs;
  if (GetActiveWindow() == form.Window().Handle()) SetFocus(FTabs);
}

void TWin32ConfigView::Hide() { Destroy(); }

void TWin32ConfigView::Destroy() {
  if (HWND form = FWindows.Main().Window().Handle()) RemovePropW(form, kPanelProperty);
  FEvents.DialogMessage = nullptr;
  FWindows.Main().Window().OnMessage = nullptr;
  FPreview.Attach(nullptr);
  HWND panel = FPanel;
  FPanel = nullptr;
  if (panel && IsWindow(panel)) DestroyWindow(panel);
  FTabs = nullptr;
  FPages.clear();
  FRows.clear();
  FSpinArrows.clear();
  FControls.clear();
  FLastFocus = nullptr;
}

HWND TWin32ConfigView::Control(std::string_view name) const {
  const auto it = FControls.find(name);
  return it == FControls.end() ? nullptr : it->second;
}

std::wstring TWin32ConfigView::Caption(size_t row) const {
  const auto it = FSpec.Captions.find(ControlOf(row).Name);
  return it == FSpec.Captions.end() ? std::wstring() : WideFrom1252(it->second);
}

std::optional<size_t> TWin32ConfigView::RowOf(int id) const {
  if (id == kIdClose || id == IDOK) return PanelControlIndex("btnClose");
  if (id < kFirstRowId || size_t(id - kFirstRowId) >= FRows.size()) return std::nullopt;
  return size_t(id - kFirstRowId);
}

int TWin32ConfigView::IdOf(size_t row) {
  return ControlOf(row).Event == TPanelEvent::CloseClick ? kIdClose : kFirstRowId + int(row);
}

TDialogScale TWin32ConfigView::Scale() const { return TDialogScale(FPanel); }

void TWin32ConfigView::Build() {
  RegisterCommonControls();
  HWND host = FWindows.Main().Window().Handle();
  const std::vector<WORD> panelTemplate =
      DialogTemplate(kChildDialogStyle | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L"");
  FPanel = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(panelTemplate.data()),
                                      host, PanelProc, reinterpret_cast<LPARAM>(this));
  if (!FPanel) return;
  const TDialogScale s = Scale();
  const TConfigPanelLayout& layout = FSpec.Layout;

  // The form is as high as the panel without the parts that go.
  const TPanelRect size = PanelClientRect(layout);
  const RECT client = s.Rect(size.X, size.Y, size.Width, size.Height);
  SetWindowPos(FPanel, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  FWindows.Main().SetDialogClientSize(client.right, client.bottom);

  // The designed places in the dialog font's pixels, the labels as wide as their texts.
  std::vector<TPanelRect> places = PanelControlRects(layout);
  for (TPanelRect& r : places) {
    const RECT scaled = s.Rect(r.X, r.Y, r.Width, r.Height);
    r = TPanelRect{scaled.left, scaled.top, scaled.right - scaled.left, scaled.bottom - scaled.top};
  }
  FitPanelLabels(places, [this](size_t row) { return TextWidth(FPanel, Caption(row)) + 2; });

  const std::span<const TPanelControl> controls = PanelControls();
  FRows.assign(controls.size(), nullptr);
  std::map<std::optional<TPanelPage>, size_t> previous;  // the row made last on each page
  for (size_t row = 0; row < controls.size(); ++row) {
    const TPanelControl& control = controls[row];
    if (!PanelControlMade(control, layout) || control.Kind == Page) continue;
    const auto before = previous.find(control.Page);
    const bool group = StartsGroup(row, before == previous.end() ? std::nullopt : std::optional(before->second));
    HWND made = Make(row, ToRect(places[row]), group);
    previous[control.Page] = row;
    if (!made) continue;
    FRows[row] = made;
    FControls[control.Name] = made;
    if (!PanelControlShown(control, layout)) ShowWindow(made, SW_HIDE);
    if (control.Kind == PageControl) MakePages(made);
  }
  SendMessageW(FPanel, DM_SETDEFID, kIdClose, 0);
  // The page control under the pages: it paints around them, they take the clicks. (It comes
  // last when Tab walks the controls.)
  SetWindowPos(FTabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowPage(0);
}

void TWin32ConfigView::MakePages(HWND tabs) {
  const TDialogScale s = Scale();
  FTabs = tabs;
  SendMessageW(FTabs, TCM_SETITEMSIZE, 0, MAKELPARAM(s.X(kPageTabWidth), s.Y(kPageTabHeight)));
  const std::optional<size_t> pageControl = PanelControlIndex("PageControl");
  std::vector<size_t> pages;
  for (size_t row : PanelChildrenOf(pageControl)) {
    if (!PanelControlMade(ControlOf(row), FSpec.Layout)) continue;
    std::wstring caption = Caption(row);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(FTabs, TCM_INSERTITEMW, FPages.size(), reinterpret_cast<LPARAM>(&item));
    FPages.push_back(TPage{ControlOf(row).Name, nullptr});
    pages.push_back(row);
  }
  // The pages: child dialogs over the page control's display area, above it.
  RECT display{};
  GetClientRect(FTabs, &display);
  SendMessageW(FTabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  MapWindowPoints(FTabs, FPanel, reinterpret_cast<POINT*>(&display), 2);
  const std::vector<WORD> pageTemplate = DialogTemplate(kChildDialogStyle, WS_EX_CONTROLPARENT, L"");
  for (size_t i = 0; i < pages.size(); ++i) {
    HWND page = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(pageTemplate.data()), FPanel, PanelProc,
                                           reinterpret_cast<LPARAM>(this));
    if (!page) continue;
    FPages[i].Dialog = page;
    FRows[pages[i]] = page;
    FControls[FPages[i].Name] = page;
    ThemePageBackground(page);
    SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left, display.bottom - display.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND TWin32ConfigView::Make(size_t row, const RECT& r, bool startsGroup) {
  const TPanelControl& control = ControlOf(row);
  HWND parent = FPanel;
  if (control.Page) {
    // The rows on a page go in its dialog.
    parent = nullptr;
    for (size_t i = 0; i < FRows.size(); ++i)
      if (ControlOf(i).Kind == Page && ControlOf(i).Page == control.Page) parent = FRows[i];
    if (!parent) return nullptr;
  }
  const DWORD group = startsGroup ? WS_GROUP : 0;
  const int id = IdOf(row);
  switch (control.Kind) {
    case Page:
      return nullptr;
    case PageControl:
      return CreateControl(parent, WC_TABCONTROLW, L"",
                           WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FIXEDWIDTH | TCS_HOTTRACK |
                               TCS_FOCUSONBUTTONDOWN,
                           0, id, r);
    case Banner:
      return CreateControl(parent, L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, 0, id, r);
    case Group:
      return CreateControl(parent, L"BUTTON", Caption(row), WS_VISIBLE | BS_GROUPBOX | WS_GROUP, 0, id, r);
    case Label:
      return CreateControl(parent, L"STATIC", Caption(row),
                           WS_VISIBLE | group | (control.Placement & kPlaceAlignRight ? SS_RIGHT : SS_LEFT), 0, id, r);
    case CheckBox:
      return CreateControl(parent, L"BUTTON", Caption(row), WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX | group, 0, id, r);
    case RadioButton:
      // Tab goes to a group's first radio button; the arrows go through the group.
      return CreateControl(parent, L"BUTTON", Caption(row),
                           WS_VISIBLE | BS_RADIOBUTTON | (startsGroup ? WS_TABSTOP | WS_GROUP : 0), 0, id, r);
    case Button:
      return CreateControl(parent, L"BUTTON", Caption(row),
                           WS_VISIBLE | WS_TABSTOP | group |
                               (control.Event == TPanelEvent::CloseClick ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                           0, id, r);
    case SpinEdit: {
      HWND edit = CreateControl(parent, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | group | ES_NUMBER | ES_AUTOHSCROLL,
                                WS_EX_CLIENTEDGE, id, r);
      const auto [low, high] = TSettingsPanelModel::Range(control.Binding);
      SendMessageW(edit, EM_SETLIMITTEXT, std::to_wstring(high).size(), 0);
      HWND arrows = CreateControl(parent, UPDOWN_CLASSW, L"",
                                  WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
                                  0, RECT{0, 0, 0, 0});
      SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
      SendMessageW(arrows, UDM_SETRANGE32, low, high);
      SendMessageW(arrows, UDM_SETPOS32, 0, FModel ? FModel->Value(control.Binding) : low);
      FSpinArrows[row] = arrows;
      return edit;
    }
    case TrackBar: {
      HWND bar = CreateControl(parent, TRACKBAR_CLASSW, L"",
                               WS_VISIBLE | WS_TABSTOP | group | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS, 0, id, r);
      const auto [low, high] = TSettingsPanelModel::Range(control.Binding);
      SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(low, high));
      SendMessageW(bar, TBM_SETPAGESIZE, 0, 1);
      SendMessageW(bar, TBM_SETLINESIZE, 0, 1);
      return bar;
    }
    case CheckList:
      return MakeCheckList(row, parent, WS_VISIBLE | WS_TABSTOP | group, r, Scale());
    case Preview:
      return MakePreview(row, parent, r);
  }
  return nullptr;
}

HWND TWin32ConfigView::MakeCheckList(size_t row, HWND parent, DWORD style, const RECT& r, const TDialogScale& s) {
  HWND list = CreateControl(parent, WC_LISTVIEWW, L"",
                            style | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            WS_EX_CLIENTEDGE, IdOf(row), r);
  if (!list) return nullptr;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // Rows 16 designed pixels high: a list's rows are as high as its small images (a list of
  // images of that height, one pixel wide; the list frees it).
  if (HIMAGELIST rows = ImageList_Create(1, s.Y(16), ILC_COLOR32, 1, 0))
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rows));
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = r.right - r.left;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // Its rows are the effects the model shows, filled by Refresh.
  FShownEffects.clear();
  return list;
}

void TWin32ConfigView::ShowEffects(HWND list, const TCheckListModel& effects) {
  // The rows anew when the model shows other effects, the selection kept where it still shows.
  if (effects.ShownRows() != FShownEffects) {
    FShownEffects = effects.ShownRows();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t row = 0; row < FShownEffects.size(); ++row) {
      const size_t effect = size_t(FShownEffects[row]);
      std::wstring name = effect < FSpec.EffectNames.size() ? WideFrom1252(FSpec.EffectNames[effect]) : L"";
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = int(row);
      item.pszText = name.data();
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    const auto selected = std::find(FShownEffects.begin(), FShownEffects.end(), effects.ItemIndex());
    if (selected != FShownEffects.end()) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      const WPARAM row = WPARAM(selected - FShownEffects.begin());
      SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
      SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    }
    // The one column fills the list beside its scroll bar.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  }
  for (size_t row = 0; row < FShownEffects.size(); ++row) {
    const bool checked = effects.Checked(FShownEffects[row]);
    const UINT state = UINT(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK));
    if (StateChecked(state) == checked) continue;
    LVITEMW change{};
    change.stateMask = LVIS_STATEIMAGEMASK;
    change.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&change));
  }
}

HWND TWin32ConfigView::MakePreview(size_t row, HWND parent, const RECT& r) {
  // The picture keeps its pixel size whatever the font (it is drawn 1:1), in a lowered frame in
  // the middle of its place.
  const int32_t frameW = kPreviewWidth + 2, frameH = kPreviewHeight + 2;
  const int32_t left = r.left + (r.right - r.left - frameW) / 2;
  HWND preview = CreateControl(parent, L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW, WS_EX_STATICEDGE, IdOf(row),
                               RECT{left, r.top, left + frameW, r.top + frameH});
  if (!preview) return nullptr;
  // The frame's edge outside a client area of exactly the picture's size.
  RECT client{};
  GetClientRect(preview, &client);
  const int32_t dw = kPreviewWidth - client.right, dh = kPreviewHeight - client.bottom;
  if (dw != 0 || dh != 0)
    SetWindowPos(preview, nullptr, 0, 0, frameW + dw, frameH + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  FPreview.Attach(preview);
  return preview;
}

void TWin32ConfigView::ShowPage(int tab) {
  if (tab < 0 || tab >= int(FPages.size())) return;
  if (SendMessageW(FTabs, TCM_GETCURSEL, 0, 0) != tab) SendMessageW(FTabs, TCM_SETCURSEL, WPARAM(tab), 0);
  // The new page first, so that the panel never shows none.
  ShowWindow(FPages[size_t(tab)].Dialog, SW_SHOWNA);
  HWND focus = GetFocus();
  for (size_t i = 0; i < FPages.size(); ++i) {
    if (int(i) == tab) continue;
    // The keyboard does not stay on a control that goes out of sight.
    if (focus && IsChild(FPages[i].Dialog, focus)) SetFocus(FTabs);
    ShowWindow(FPages[i].Dialog, SW_HIDE);
  }
}

void TWin32ConfigView::Refresh() {
  if (!FPanel || !FModel) return;
  const TSettingsPanelModel& m = *FModel;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  for (size_t row = 0; row < FRows.size(); ++row) {
    HWND control = FRows[row];
    if (!control) continue;
    const TPanelControl& c = ControlOf(row);
    switch (c.Kind) {
      case CheckBox:
      case RadioButton:
        SetChecked(control, m.IsOn(c.Binding));
        break;
      case TrackBar:
        SendMessageW(control, TBM_SETPOS, TRUE, m.Value(c.Binding));
        break;
      case CheckList:
        ShowEffects(control, m.Effects());
        break;
      default:
        break;
    }
    if (c.Kind != Page) EnableWindow(control, PanelControlEnabled(c, FSpec.Layout, m) ? TRUE : FALSE);
  }
  FUpdating = wasUpdating;
  for (const auto& [row, arrows] : FSpinArrows) ShowValue(row, false);
}

void TWin32ConfigView::ShowValue(size_t row, bool always) {
  HWND edit = FRows[row];
  if (!edit || !FModel) return;
  const int32_t value = FModel->Value(ControlOf(row).Binding);
  // While the user types, the field keeps what is typed (the model took it, limited).
  if (!always && GetFocus() == edit) return;
  if (ParseNumber(WindowText(edit)) == value) return;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  SetWindowTextW(edit, std::to_wstring(value).c_str());
  SendMessageW(FSpinArrows[row], UDM_SETPOS32, 0, value);
  FUpdating = wasUpdating;
}

void TWin32ConfigView::ValueTyped(size_t row) {
  if (FUpdating || !FModel) return;
  if (const std::optional<int32_t> value = ParseNumber(WindowText(FRows[row])))
    FModel->SetValue(ControlOf(row).Binding, *value);
}

int32_t TWin32ConfigView::SelectedEffectRow() {
  for (size_t row = 0; row < FRows.size(); ++row)
    if (FRows[row] && ControlOf(row).Kind == CheckList) {
      // The effect the selected row shows.
      const LRESULT item = SendMessageW(FRows[row], LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
      return item >= 0 && size_t(item) < FShownEffects.size() ? FShownEffects[size_t(item)] : -1;
    }
  return -1;
}

void TWin32ConfigView::Raise(TPanelEvent event) {
  const std::function<void()>& handler = FPanelEvents.Of(event);
  if (!handler) return;
  // The event's work (a modal form, the form's close) runs from the loop, not from inside the
  // window procedure that saw the click.
  FLoop.Post([handler] { handler(); });
}

void TWin32ConfigView::Command(int id, int code) {
  if (FUpdating || !FModel) return;
  const std::optional<size_t> row = RowOf(id);
  if (!row) return;
  const TPanelControl& control = ControlOf(*row);
  switch (control.Kind) {
    case SpinEdit:
      if (code == EN_CHANGE) ValueTyped(*row);
      else if (code == EN_KILLFOCUS) ShowValue(*row, true);
      return;
    case Banner:
      if (code == STN_CLICKED) Raise(control.Event);
      return;
    case Button:
    case CheckBox:
    case RadioButton:
      if (code != BN_CLICKED) return;
      if (FModel->Click(control.Binding)) Refresh();
      Raise(control.Event);
      return;
    default:
      return;
  }
}

void TWin32ConfigView::Notify(const NMHDR& header) {
  if (header.hwndFrom == FTabs && header.code == TCN_SELCHANGE) {
    ShowPage(int(SendMessageW(FTabs, TCM_GETCURSEL, 0, 0)));
    return;
  }
  const std::optional<size_t> row = RowOf(int(header.idFrom));
  if (!row || ControlOf(*row).Kind != CheckList || FUpdating || !FModel) return;
  TCheckListModel& effects = FModel->Effects();
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (!(change.uChanged & LVIF_STATE) || change.iItem < 0 || size_t(change.iItem) >= FShownEffects.size()) return;
    const int32_t effect = FShownEffects[size_t(change.iItem)];
    if ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)
      effects.SetChecked(effect, StateChecked(change.uNewState));
    if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
      effects.SetItemIndex(effect);
      // A click comes as NM_CLICK when the button goes up; the keyboard's moves are clicks too.
      if (!(GetKeyState(VK_LBUTTON) & 0x8000)) Raise(ControlOf(*row).Event);
    }
  } else if (header.code == NM_CLICK) {
    Raise(ControlOf(*row).Event);
  }
}

void TWin32ConfigView::DrawItem(const DRAWITEMSTRUCT& item) {
  const std::optional<size_t> row = RowOf(int(item.CtlID));
  if (!row) return;
  if (ControlOf(*row).Kind == Preview) FPreview.Paint(item.hDC, item.rcItem);
  else if (ControlOf(*row).Kind == Banner) DrawBanner(item);
}

void TWin32ConfigView::DrawBanner(const DRAWITEMSTRUCT& item) const {
  // The banner's lowered frame, the picture centred in it and cut to it.
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(item.hDC, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  const TBitmap32& banner = FSpec.Banner;
  if (banner.Empty()) return;
  // The picture grows with the screen's resolution as the panel does (its pixels are the
  // designed ones at 96 dots per inch).
  const int dpi = GetDeviceCaps(item.hDC, LOGPIXELSY);
  const int32_t w = dpi > 96 ? MulDiv(banner.Width(), dpi, 96) : banner.Width();
  const int32_t h = dpi > 96 ? MulDiv(banner.Height(), dpi, 96) : banner.Height();
  const int32_t x = r.left + (r.right - r.left - w) / 2;
  const int32_t y = r.top + (r.bottom - r.top - h) / 2;
  const int saved = SaveDC(item.hDC);
  IntersectClipRect(item.hDC, r.left, r.top, r.right, r.bottom);
  SetStretchBltMode(item.hDC, HALFTONE);
  SetBrushOrgEx(item.hDC, 0, 0, nullptr);
  const BITMAPINFO info = TopDownDibInfo(banner.Width(), banner.Height());
  StretchDIBits(item.hDC, x, y, w, h, 0, 0, banner.Width(), banner.Height(), banner.Bits(), &info, DIB_RGB_COLORS,
                SRCCOPY);
  RestoreDC(item.hDC, saved);
}

INT_PTR CALLBACK TWin32ConfigView::PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return FALSE;  // the focus stays where it is
  }
  auto* view = reinterpret_cast<TWin32ConfigView*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return view ? view->PanelMessage(hwnd, msg, wParam, lParam) : FALSE;
}

INT_PTR TWin32ConfigView::PanelMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      Notify(*reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_HSCROLL:
      if (const std::optional<size_t> row = RowOf(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
          row && ControlOf(*row).Kind == TrackBar && FModel && !FUpdating)
        FModel->SetValue(ControlOf(*row).Binding,
                         int32_t(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_SETCURSOR:
      if (const std::optional<size_t> row = RowOf(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)));
          row && ControlOf(*row).Kind == Banner && FSpec.Layout.BannerHandCursor && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_NCDESTROY:
      // The panel goes with its form when the form goes first.
      if (hwnd == FPanel) {
        FPanel = nullptr;
        FPreview.Attach(nullptr);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

bool TWin32ConfigView::MainMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!FPanel) return false;
  switch (msg) {
    case WM_CLOSE:
      // The close box, Alt+F4 and the system menu close as the Close button does.
      Raise(TPanelEvent::CloseClick);
      result = 0;
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(FPanel, focus)) FLastFocus = focus;
      }
      return false;
    case WM_SETFOCUS: {
      // The form has no use for the focus: it goes back to the panel's control that had it.
      HWND target = FLastFocus && IsWindow(FLastFocus) && IsWindowVisible(FLastFocus) && IsWindowEnabled(FLastFocus)
                        ? FLastFocus
                        : FTabs;
      if (target) SetFocus(target);
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

bool TWin32ConfigView::KeyboardMessage(MSG& msg) {
  if (!FPanel || (msg.hwnd != FPanel && !IsChild(FPanel, msg.hwnd))) return false;
  // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the one before,
  // as in the system's property sheets.
  if (msg.message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && !FPages.empty() &&
      (msg.wParam == VK_TAB || msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR)) {
    const bool back = msg.wParam == VK_PRIOR || (msg.wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
    const int count = int(FPages.size());
    const int current = int(SendMessageW(FTabs, TCM_GETCURSEL, 0, 0));
    ShowPage((current + (back ? count - 1 : 1)) % count);
    return true;
  }
  return IsDialogMessageW(FPanel, &msg) != FALSE;
}

}  // namespace saver
