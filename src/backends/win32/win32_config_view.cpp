// The configuration panel on Windows (what it implements: win32_config_view.h).
#include "backends/win32/win32_config_view.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "backends/wic/gdi_dib.h"
#include "backends/wic/windows_text.h"
#include "backends/win32/win32_events.h"
#include "backends/win32/win32_windows.h"
#include "runtime/message_loop.h"

namespace saver {

namespace {

// The panel as designed, in pixels of the design's font (the credit line below the pages
// included; the layout says how much of the height goes).
constexpr int32_t kPanelWidth = 513;
constexpr int32_t kPanelHeight = 381;

enum : int {
  kIdBanner = 1000,
  kIdTabs,
  kIdAbout,
  kIdWebsite,
  kIdDurationGroup = 1100,
  kIdDisplayLabel,
  kIdSeconds,
  kIdSecondsArrows,
  kIdSecondsLabel,
  kIdOrderGroup,
  kIdSequential,
  kIdRandom,
  kIdMixed,
  kIdStartupGroup,
  kIdDesktop,
  kIdSizeGroup = 1200,
  kIdSizeResize,
  kIdSizeResizeBig,
  kIdSizeStretch,
  kIdSizeNone,
  kIdAspectLabel,
  kIdPositionGroup,
  kIdPosCenter,
  kIdPosRandom,
  kIdSelectionGroup = 1300,
  kIdEffects,
  kIdSelectAll,
  kIdSelectNone,
  kIdPreview,
  kIdSpeedGroup,
  kIdSmoothLabel,
  kIdSpeed,
  kIdFastLabel,
  kIdSoundGroup = 1400,
  kIdMute,
  kIdPlaylistGroup,
  kIdPlayBuiltIn,
  kIdPlayMyOwn,
  kIdPlaylistEditor,
  kIdLoop,
  kIdShuffle,
  kIdPlayOneRandom,
  kIdExitGroup = 1500,
  kIdExitMouseMove,
  kIdExitMouseButton,
  kIdExitKeyboard,
  kIdExitEscape,
  kIdDualMonitorGroup,
  kIdDisableDualMonitor,
};
// Enter and Escape press Close, the panel's default and cancel button.
constexpr int kIdClose = IDCANCEL;

struct TCheckBoxControl {
  int Id;
  const char* Name;
  TPanelCheckBox Box;
};
constexpr TCheckBoxControl kCheckBoxes[] = {
    {kIdDesktop, "cbDesktop", TPanelCheckBox::cbDesktop},
    {kIdMute, "cbMute", TPanelCheckBox::cbMute},
    {kIdLoop, "cbLoop", TPanelCheckBox::cbLoop},
    {kIdShuffle, "cbShuffle", TPanelCheckBox::cbShuffle},
    {kIdPlayOneRandom, "cbPlayOneRandom", TPanelCheckBox::cbPlayOneRandom},
    {kIdExitMouseMove, "cbExitMouseMove", TPanelCheckBox::cbExitMouseMove},
    {kIdExitMouseButton, "cbExitMouseButton", TPanelCheckBox::cbExitMouseButton},
    {kIdExitKeyboard, "cbExitKeyboard", TPanelCheckBox::cbExitKeyboard},
    {kIdExitEscape, "cbExitEscape", TPanelCheckBox::cbExitEscape},
    {kIdDisableDualMonitor, "cbDisableDualMonitor", TPanelCheckBox::cbDisableDualMonitor},
};

struct TSizeControl {
  int Id;
  const char* Name;
  TSizeButton Button;
};
constexpr TSizeControl kSizeButtons[] = {
    {kIdSizeResize, "rbSizeResize", TSizeButton::rbSizeResize},
    {kIdSizeResizeBig, "rbSizeResizeBig", TSizeButton::rbSizeResizeBig},
    {kIdSizeStretch, "rbSizeStretch", TSizeButton::rbSizeStretch},
    {kIdSizeNone, "rbSizeNone", TSizeButton::rbSizeNone},
};

struct TOrderControl {
  int Id;
  const char* Name;
  TOrderButton Button;
};
constexpr TOrderControl kOrderButtons[] = {
    {kIdSequential, "rbSequential", TOrderButton::rbSequential},
    {kIdRandom, "rbRandom", TOrderButton::rbRandom},
    {kIdMixed, "rbMixed", TOrderButton::rbMixed},
};

struct TPositionControl {
  int Id;
  const char* Name;
  TPositionButton Button;
};
constexpr TPositionControl kPositionButtons[] = {
    {kIdPosCenter, "rbPosCenter", TPositionButton::rbPosCenter},
    {kIdPosRandom, "rbPosRandom", TPositionButton::rbPosRandom},
};

constexpr const char* kPageNames[kPanelPageCount] = {"tsGeneral", "tsPosition", "tsEffects", "tsSound", "tsBehavior"};

// Styles of the controls.
constexpr DWORD kGroupStyle = WS_VISIBLE | BS_GROUPBOX | WS_GROUP;
constexpr DWORD kLabelStyle = WS_VISIBLE | SS_LEFT;
constexpr DWORD kCheckStyle = WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX;
constexpr DWORD kFirstRadioStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON;
constexpr DWORD kRadioStyle = WS_VISIBLE | BS_RADIOBUTTON;
constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kChildDialogStyle = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;

// The designed rows of check boxes and radio buttons.
constexpr int32_t kRowHeight = 17;
constexpr int32_t kRowWidth = 340;
constexpr int32_t kGroupLeft = 8;
constexpr int32_t kGroupWidth = 375;
constexpr int32_t kInnerLeft = 20;
constexpr int32_t kInnerRight = kGroupLeft + kGroupWidth - 12;

// A check box's tick in the list view's state image.
bool StateChecked(UINT state) { return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2; }

std::optional<int32_t> ParseSeconds(const std::wstring& text) {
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

TWin32ConfigView::~TWin32ConfigView() { Destroy(); }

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
  // Where the keyboard starts: the page control, as the form's first control.
  FLastFocus = FTabs;
  if (GetActiveWindow() == form.Window().Handle()) SetFocus(FTabs);
}

void TWin32ConfigView::Hide() { Destroy(); }

void TWin32ConfigView::Destroy() {
  FEvents.DialogMessage = nullptr;
  FWindows.Main().Window().OnMessage = nullptr;
  FPreview.Attach(nullptr);
  HWND panel = FPanel;
  FPanel = nullptr;
  if (panel && IsWindow(panel)) DestroyWindow(panel);
  FTabs = nullptr;
  FPages.clear();
  FControls.clear();
  FLastFocus = nullptr;
}

HWND TWin32ConfigView::Control(std::string_view name) const {
  const auto it = FControls.find(name);
  return it == FControls.end() ? nullptr : it->second;
}

std::wstring TWin32ConfigView::Caption(std::string_view name) const {
  const auto it = FSpec.Captions.find(std::string(name));
  return it == FSpec.Captions.end() ? std::wstring() : WideFrom1252(it->second);
}

HWND TWin32ConfigView::Add(std::string_view name, HWND parent, const wchar_t* className, DWORD style, DWORD exStyle,
                           int id, const RECT& r) {
  HWND control = CreateControl(parent, className, L"", style, exStyle, id, r);
  if (control) FControls[std::string(name)] = control;
  return control;
}

HWND TWin32ConfigView::AddCaptioned(std::string_view name, HWND parent, const wchar_t* className, DWORD style, int id,
                                    const RECT& r) {
  HWND control = CreateControl(parent, className, Caption(name), style, 0, id, r);
  if (control) FControls[std::string(name)] = control;
  return control;
}

void TWin32ConfigView::Build() {
  RegisterCommonControls();
  HWND host = FWindows.Main().Window().Handle();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::vector<WORD> panelTemplate =
      DialogTemplate(kChildDialogStyle | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, L"");
  FPanel = CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(panelTemplate.data()), host,
                                      PanelProc, reinterpret_cast<LPARAM>(this));
  if (!FPanel) return;
  const TDialogScale s(FPanel);
  const TConfigPanelLayout& layout = FSpec.Layout;

  // The form is as high as the panel without the parts that go.
  const RECT size = s.Rect(0, 0, kPanelWidth, kPanelHeight - layout.HeightReduction);
  SetWindowPos(FPanel, nullptr, 0, 0, size.right, size.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  FWindows.Main().SetDialogClientSize(size.right, size.bottom);

  const int32_t top = layout.BannerVisible ? kBannerStripHeight : 0;
  if (layout.BannerVisible)
    Add("PanelWebBanner", FPanel, L"STATIC", WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, 0, kIdBanner,
        s.Rect(22, 5, 470, 62));

  FTabs = Add("PageControl", FPanel, WC_TABCONTROLW, WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FIXEDWIDTH |
                                                         TCS_HOTTRACK | TCS_FOCUSONBUTTONDOWN,
              0, kIdTabs, s.Rect(10, top + 7, 399, 281));
  SendMessageW(FTabs, TCM_SETITEMSIZE, 0, MAKELPARAM(s.X(76), s.Y(20)));
  for (int page = 0; page < kPanelPageCount; ++page) {
    if (!layout.PageVisible[size_t(page)]) continue;
    std::wstring caption = Caption(kPageNames[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(FTabs, TCM_INSERTITEMW, FPages.size(), reinterpret_cast<LPARAM>(&item));
    FPages.push_back(TPage{kPageNames[page], nullptr});
  }

  // The pages: child dialogs over the page control's display area, above it.
  RECT display{};
  GetClientRect(FTabs, &display);
  SendMessageW(FTabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  MapWindowPoints(FTabs, FPanel, reinterpret_cast<POINT*>(&display), 2);
  const std::vector<WORD> pageTemplate = DialogTemplate(kChildDialogStyle, WS_EX_CONTROLPARENT, L"");
  for (TPage& page : FPages) {
    page.Dialog = CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(pageTemplate.data()), FPanel,
                                             PanelProc, reinterpret_cast<LPARAM>(this));
    if (!page.Dialog) continue;
    FControls[page.Name] = page.Dialog;
    ThemePageBackground(page.Dialog);
    SetWindowPos(page.Dialog, nullptr, display.left, display.top, display.right - display.left,
                 display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (page.Name == "tsGeneral") BuildGeneral(page.Dialog, s);
    else if (page.Name == "tsPosition") BuildPosition(page.Dialog, s);
    else if (page.Name == "tsEffects") BuildEffects(page.Dialog, s);
    else if (page.Name == "tsSound") BuildSound(page.Dialog, s);
    else BuildBehavior(page.Dialog, s);
  }

  // The buttons on the right of the pages.
  AddCaptioned("btnAbout", FPanel, L"BUTTON", kButtonStyle, kIdAbout, s.Rect(420, top + 29, 83, 25));
  HWND website = AddCaptioned("btnWebsite", FPanel, L"BUTTON", kButtonStyle, kIdWebsite, s.Rect(420, top + 60, 83, 25));
  if (!layout.WebsiteVisible) ShowWindow(website, SW_HIDE);
  AddCaptioned("btnClose", FPanel, L"BUTTON", kButtonStyle | BS_DEFPUSHBUTTON, kIdClose,
               s.Rect(420, top + 263, 83, 25));
  SendMessageW(FPanel, DM_SETDEFID, kIdClose, 0);

  // The page control under the pages: it paints around them, they take the clicks. (It comes
  // last when Tab walks the controls.)
  SetWindowPos(FTabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowPage(0);
}

void TWin32ConfigView::BuildGeneral(HWND page, const TDialogScale& s) {
  AddCaptioned("GroupBox3", page, L"BUTTON", kGroupStyle, kIdDurationGroup, s.Rect(kGroupLeft, 6, kGroupWidth, 50));
  // "Display each image for [ 5 ] seconds": the label's width is its text's.
  HWND label = AddCaptioned("Label12", page, L"STATIC", kLabelStyle, kIdDisplayLabel, s.Rect(kInnerLeft, 27, 200, 13));
  const int32_t labelWidth = TextWidth(label, Caption("Label12")) + 2;
  RECT r = s.Rect(kInnerLeft, 27, 0, 13);
  r.right = r.left + labelWidth;
  PlaceControl(label, r);
  RECT edit = s.Rect(0, 23, 48, 21);
  edit.left = r.right + s.X(8);
  edit.right = edit.left + s.X(48);
  HWND seconds = Add("edSeconds", page, L"EDIT", WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_NUMBER | ES_AUTOHSCROLL,
                     WS_EX_CLIENTEDGE, kIdSeconds, edit);
  SendMessageW(seconds, EM_SETLIMITTEXT, 2, 0);
  HWND arrows = Add("udSeconds", page, UPDOWN_CLASSW,
                    WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0,
                    kIdSecondsArrows, RECT{0, 0, 0, 0});
  SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(seconds), 0);
  SendMessageW(arrows, UDM_SETRANGE32, TSettingsPanelModel::kSecondsMin, TSettingsPanelModel::kSecondsMax);
  SendMessageW(arrows, UDM_SETPOS32, 0, FModel ? FModel->Seconds() : TSettingsPanelModel::kSecondsMin);
  RECT after = s.Rect(0, 27, 0, 13);
  after.left = edit.right + s.X(6);
  after.right = s.X(kInnerRight);
  HWND unit = AddCaptioned("Label13", page, L"STATIC", kLabelStyle, kIdSecondsLabel, after);
  (void)unit;

  AddCaptioned("gbOrder", page, L"BUTTON", kGroupStyle, kIdOrderGroup, s.Rect(kGroupLeft, 62, kGroupWidth, 88));
  int32_t y = 80;
  for (const TOrderControl& c : kOrderButtons) {
    AddCaptioned(c.Name, page, L"BUTTON", c.Id == kIdSequential ? kFirstRadioStyle : kRadioStyle, c.Id,
                 s.Rect(kInnerLeft, y, kRowWidth, kRowHeight));
    y += 22;
  }

  AddCaptioned("GroupBox2", page, L"BUTTON", kGroupStyle, kIdStartupGroup, s.Rect(kGroupLeft, 156, kGroupWidth, 48));
  AddCaptioned("cbDesktop", page, L"BUTTON", kCheckStyle | WS_GROUP, kIdDesktop,
               s.Rect(kInnerLeft, 176, kRowWidth, kRowHeight));
}

void TWin32ConfigView::BuildPosition(HWND page, const TDialogScale& s) {
  AddCaptioned("gbSize", page, L"BUTTON", kGroupStyle, kIdSizeGroup, s.Rect(kGroupLeft, 6, kGroupWidth, 130));
  int32_t y = 24;
  for (const TSizeControl& c : kSizeButtons) {
    AddCaptioned(c.Name, page, L"BUTTON", c.Id == kIdSizeResize ? kFirstRadioStyle : kRadioStyle, c.Id,
                 s.Rect(kInnerLeft, y, kRowWidth, kRowHeight));
    y += 22;
  }
  AddCaptioned("Label37", page, L"STATIC", kLabelStyle | WS_GROUP, kIdAspectLabel,
               s.Rect(kInnerLeft, 114, kRowWidth, 13));

  AddCaptioned("gbPosition", page, L"BUTTON", kGroupStyle, kIdPositionGroup,
               s.Rect(kGroupLeft, 142, kGroupWidth, 66));
  y = 162;
  for (const TPositionControl& c : kPositionButtons) {
    AddCaptioned(c.Name, page, L"BUTTON", c.Id == kIdPosCenter ? kFirstRadioStyle : kRadioStyle, c.Id,
                 s.Rect(kInnerLeft, y, kRowWidth, kRowHeight));
    y += 22;
  }
}

void TWin32ConfigView::BuildEffects(HWND page, const TDialogScale& s) {
  AddCaptioned("GroupBox9", page, L"BUTTON", kGroupStyle, kIdSelectionGroup, s.Rect(kGroupLeft, 6, kGroupWidth, 184));
  HWND list = Add("lbEffects", page, WC_LISTVIEWW,
                  WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                      LVS_SHOWSELALWAYS,
                  WS_EX_CLIENTEDGE, kIdEffects, s.Rect(kInnerLeft, 24, 204, 158));
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // Rows 16 designed pixels high: a list's rows are as high as its small images (a list of
  // images of that height, one pixel wide; the list frees it).
  if (HIMAGELIST rows = ImageList_Create(1, s.Y(16), ILC_COLOR32, 1, 0))
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rows));
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = s.X(180);
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  FUpdating = true;
  for (size_t i = 0; i < FSpec.EffectNames.size(); ++i) {
    std::wstring name = WideFrom1252(FSpec.EffectNames[i]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = int(i);
    item.pszText = name.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  FUpdating = false;
  // The one column fills the list beside its scroll bar.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);

  // The buttons and the preview's lowered frame share the column on the right.
  const int32_t columnLeft = s.X(236), columnRight = s.X(kInnerRight);
  RECT button = s.Rect(0, 24, 0, 25);
  button.left = columnLeft;
  button.right = columnRight;
  AddCaptioned("btnSelectAll", page, L"BUTTON", kButtonStyle, kIdSelectAll, button);
  OffsetRect(&button, 0, s.Y(30));
  AddCaptioned("btnSelectNone", page, L"BUTTON", kButtonStyle, kIdSelectNone, button);
  // The picture keeps its pixel size whatever the font: it is drawn 1:1.
  const int32_t frameW = kPreviewWidth + 2, frameH = kPreviewHeight + 2;
  const int32_t frameLeft = columnLeft + (columnRight - columnLeft - frameW) / 2;
  const int32_t frameTop = s.Y(88);
  HWND preview = Add("ImgPreviewTrans", page, L"STATIC", WS_VISIBLE | SS_OWNERDRAW, WS_EX_STATICEDGE, kIdPreview,
                     RECT{frameLeft, frameTop, frameLeft + frameW, frameTop + frameH});
  if (preview) {
    // The frame's edge outside a client area of exactly the picture's size.
    RECT client{};
    GetClientRect(preview, &client);
    const int32_t dw = kPreviewWidth - client.right, dh = kPreviewHeight - client.bottom;
    if (dw != 0 || dh != 0)
      SetWindowPos(preview, nullptr, 0, 0, frameW + dw, frameH + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FPreview.Attach(preview);

  AddCaptioned("GroupBox6", page, L"BUTTON", kGroupStyle, kIdSpeedGroup, s.Rect(kGroupLeft, 196, kGroupWidth, 50));
  HWND smooth = AddCaptioned("Label16", page, L"STATIC", kLabelStyle, kIdSmoothLabel, s.Rect(kInnerLeft, 217, 60, 13));
  RECT smoothPlace = PlaceOf(smooth);
  smoothPlace.right = smoothPlace.left + TextWidth(smooth, Caption("Label16")) + 2;
  PlaceControl(smooth, smoothPlace);
  HWND fast = AddCaptioned("Label26", page, L"STATIC", kLabelStyle, kIdFastLabel, s.Rect(kInnerLeft, 217, 60, 13));
  RECT fastPlace = PlaceOf(fast);
  fastPlace.right = columnRight;
  fastPlace.left = fastPlace.right - TextWidth(fast, Caption("Label26")) - 2;
  PlaceControl(fast, fastPlace);
  RECT bar = s.Rect(0, 210, 0, 28);
  bar.left = smoothPlace.right + s.X(6);
  bar.right = fastPlace.left - s.X(6);
  HWND speed = Add("tbEffectSpeed", page, TRACKBAR_CLASSW, WS_VISIBLE | WS_TABSTOP | WS_GROUP | TBS_HORZ |
                                                               TBS_BOTTOM | TBS_AUTOTICKS,
                   0, kIdSpeed, bar);
  SendMessageW(speed, TBM_SETRANGE, FALSE, MAKELPARAM(TSettingsPanelModel::kEffectSpeedMin,
                                                      TSettingsPanelModel::kEffectSpeedMax));
  SendMessageW(speed, TBM_SETPAGESIZE, 0, 1);
  SendMessageW(speed, TBM_SETLINESIZE, 0, 1);
}

void TWin32ConfigView::BuildSound(HWND page, const TDialogScale& s) {
  const TConfigPanelLayout& layout = FSpec.Layout;
  AddCaptioned("GroupBox10", page, L"BUTTON", kGroupStyle, kIdSoundGroup, s.Rect(kGroupLeft, 6, kGroupWidth, 46));
  AddCaptioned("cbMute", page, L"BUTTON", kCheckStyle | WS_GROUP, kIdMute,
               s.Rect(kInnerLeft, 24, kRowWidth, kRowHeight));

  constexpr int32_t groupTop = 58;
  const int32_t height = layout.PlaylistGroupHeight;
  AddCaptioned("gbPlaylist", page, L"BUTTON", kGroupStyle, kIdPlaylistGroup,
               s.Rect(kGroupLeft, groupTop, kGroupWidth, height));
  HWND builtIn = AddCaptioned("rbPlayBuiltIn", page, L"BUTTON", kFirstRadioStyle, kIdPlayBuiltIn,
                              s.Rect(kInnerLeft, groupTop + 18, 196, kRowHeight));
  HWND myOwn = AddCaptioned("rbPlayMyOwn", page, L"BUTTON", kRadioStyle, kIdPlayMyOwn,
                            s.Rect(kInnerLeft, groupTop + 40, 196, kRowHeight));
  HWND editor = AddCaptioned("btnPlaylistEditor", page, L"BUTTON", kButtonStyle | WS_GROUP, kIdPlaylistEditor,
                             s.Rect(226, groupTop + 36, 145, 25));
  if (!layout.PlaylistChoiceVisible) {
    ShowWindow(builtIn, SW_HIDE);
    ShowWindow(myOwn, SW_HIDE);
    ShowWindow(editor, SW_HIDE);
  }
  EnableWindow(builtIn, layout.PlayBuiltInEnabled ? TRUE : FALSE);
  // These three keep their distance from the group's bottom edge.
  const int32_t bottom = groupTop + height;
  AddCaptioned("cbLoop", page, L"BUTTON", kCheckStyle | WS_GROUP, kIdLoop,
               s.Rect(kInnerLeft, bottom - 70, kRowWidth, kRowHeight));
  HWND shuffle = AddCaptioned("cbShuffle", page, L"BUTTON", kCheckStyle, kIdShuffle,
                              s.Rect(kInnerLeft, bottom - 48, kRowWidth, kRowHeight));
  HWND oneRandom = AddCaptioned("cbPlayOneRandom", page, L"BUTTON", kCheckStyle, kIdPlayOneRandom,
                                s.Rect(kInnerLeft, bottom - 26, kRowWidth, kRowHeight));
  if (!layout.ShuffleChoicesVisible) {
    ShowWindow(shuffle, SW_HIDE);
    ShowWindow(oneRandom, SW_HIDE);
  }
}

void TWin32ConfigView::BuildBehavior(HWND page, const TDialogScale& s) {
  AddCaptioned("GroupBox12", page, L"BUTTON", kGroupStyle, kIdExitGroup, s.Rect(kGroupLeft, 6, kGroupWidth, 112));
  int32_t y = 24;
  for (int id : {kIdExitMouseMove, kIdExitMouseButton, kIdExitKeyboard, kIdExitEscape}) {
    const auto* c = std::find_if(std::begin(kCheckBoxes), std::end(kCheckBoxes),
                                 [id](const TCheckBoxControl& box) { return box.Id == id; });
    AddCaptioned(c->Name, page, L"BUTTON", kCheckStyle | (id == kIdExitMouseMove ? WS_GROUP : 0), id,
                 s.Rect(kInnerLeft, y, kRowWidth, kRowHeight));
    y += 22;
  }
  HWND group = AddCaptioned("gbDualMonitor", page, L"BUTTON", kGroupStyle, kIdDualMonitorGroup,
                            s.Rect(kGroupLeft, 124, kGroupWidth, 46));
  HWND box = AddCaptioned("cbDisableDualMonitor", page, L"BUTTON", kCheckStyle | WS_GROUP, kIdDisableDualMonitor,
                          s.Rect(kInnerLeft, 142, kRowWidth, kRowHeight));
  if (!FSpec.Layout.DualMonitorVisible) {
    ShowWindow(group, SW_HIDE);
    ShowWindow(box, SW_HIDE);
  }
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
  for (const TCheckBoxControl& c : kCheckBoxes) SetChecked(Control(c.Name), m.Checked(c.Box));
  for (const TOrderControl& c : kOrderButtons) SetChecked(Control(c.Name), m.OrderButton() == c.Button);
  for (const TSizeControl& c : kSizeButtons) SetChecked(Control(c.Name), m.SizeButton() == c.Button);
  for (const TPositionControl& c : kPositionButtons) SetChecked(Control(c.Name), m.PositionButton() == c.Button);
  for (const char* name : {"gbPosition", "rbPosCenter", "rbPosRandom"})
    if (HWND control = Control(name)) EnableWindow(control, m.PositionEnabled() ? TRUE : FALSE);
  SetChecked(Control("rbPlayBuiltIn"), !m.PlayMyOwn());
  SetChecked(Control("rbPlayMyOwn"), m.PlayMyOwn());
  if (HWND speed = Control("tbEffectSpeed")) SendMessageW(speed, TBM_SETPOS, TRUE, m.EffectSpeed());
  if (HWND list = Control("lbEffects")) {
    const int32_t count = std::min<int32_t>(m.Effects().Count(), int32_t(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
    for (int32_t row = 0; row < count; ++row) {
      const UINT state = UINT(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK));
      if (StateChecked(state) == m.Effects().Checked(row)) continue;
      LVITEMW item{};
      item.stateMask = LVIS_STATEIMAGEMASK;
      item.state = INDEXTOSTATEIMAGEMASK(m.Effects().Checked(row) ? 2 : 1);
      SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    }
  }
  FUpdating = wasUpdating;
  ShowSeconds(false);
}

void TWin32ConfigView::ShowSeconds(bool always) {
  HWND edit = Control("edSeconds");
  if (!edit || !FModel) return;
  const int32_t seconds = FModel->Seconds();
  // While the user types, the field keeps what is typed (the model took it, limited).
  if (!always && GetFocus() == edit) return;
  if (ParseSeconds(WindowText(edit)) == seconds) return;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  SetWindowTextW(edit, std::to_wstring(seconds).c_str());
  SendMessageW(Control("udSeconds"), UDM_SETPOS32, 0, seconds);
  FUpdating = wasUpdating;
}

void TWin32ConfigView::SecondsChanged() {
  if (FUpdating || !FModel) return;
  if (const std::optional<int32_t> seconds = ParseSeconds(WindowText(Control("edSeconds"))))
    FModel->SetSeconds(*seconds);
}

int32_t TWin32ConfigView::SelectedEffectRow() {
  HWND list = Control("lbEffects");
  if (!list) return -1;
  return int32_t(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void TWin32ConfigView::Raise(const std::function<void()>& event) {
  if (!event) return;
  // The event's work (a modal form, the form's close) runs from the loop, not from inside the
  // window procedure that saw the click.
  FLoop.Post([event] { event(); });
}

void TWin32ConfigView::Command(int id, int code) {
  if (FUpdating || !FModel) return;
  TSettingsPanelModel& m = *FModel;
  switch (id) {
    case IDOK:
    case kIdClose:
      if (code == BN_CLICKED) Raise(FPanelEvents.CloseClick);
      return;
    case kIdAbout:
      if (code == BN_CLICKED) Raise(FPanelEvents.AboutClick);
      return;
    case kIdWebsite:
      if (code == BN_CLICKED) Raise(FPanelEvents.WebsiteClick);
      return;
    case kIdPlaylistEditor:
      if (code == BN_CLICKED) Raise(FPanelEvents.PlaylistEditorClick);
      return;
    case kIdBanner:
      if (code == STN_CLICKED) Raise(FPanelEvents.BannerClick);
      return;
    case kIdSeconds:
      if (code == EN_CHANGE) SecondsChanged();
      else if (code == EN_KILLFOCUS) ShowSeconds(true);
      return;
    default:
      break;
  }
  if (code != BN_CLICKED) return;
  if (id == kIdSelectAll) {
    m.btnSelectAllClick();
  } else if (id == kIdSelectNone) {
    m.btnSelectNoneClick();
  } else if (id == kIdPlayBuiltIn) {
    m.SetPlayMyOwn(false);
  } else if (id == kIdPlayMyOwn) {
    m.SetPlayMyOwn(true);
  } else if (const auto* box = std::find_if(std::begin(kCheckBoxes), std::end(kCheckBoxes),
                                            [id](const TCheckBoxControl& c) { return c.Id == id; });
             box != std::end(kCheckBoxes)) {
    m.Click(box->Box);
  } else if (const auto* size = std::find_if(std::begin(kSizeButtons), std::end(kSizeButtons),
                                             [id](const TSizeControl& c) { return c.Id == id; });
             size != std::end(kSizeButtons)) {
    m.Click(size->Button);
  } else if (const auto* order = std::find_if(std::begin(kOrderButtons), std::end(kOrderButtons),
                                              [id](const TOrderControl& c) { return c.Id == id; });
             order != std::end(kOrderButtons)) {
    m.Click(order->Button);
  } else if (const auto* position = std::find_if(std::begin(kPositionButtons), std::end(kPositionButtons),
                                                 [id](const TPositionControl& c) { return c.Id == id; });
             position != std::end(kPositionButtons)) {
    m.Click(position->Button);
  } else {
    return;
  }
  Refresh();
}

void TWin32ConfigView::Notify(const NMHDR& header) {
  if (header.idFrom == kIdTabs && header.code == TCN_SELCHANGE) {
    ShowPage(int(SendMessageW(FTabs, TCM_GETCURSEL, 0, 0)));
    return;
  }
  if (header.idFrom != kIdEffects || FUpdating || !FModel) return;
  TCheckListModel& effects = FModel->Effects();
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (!(change.uChanged & LVIF_STATE) || change.iItem < 0 || change.iItem >= effects.Count()) return;
    if ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)
      effects.SetChecked(change.iItem, StateChecked(change.uNewState));
    if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
      effects.SetItemIndex(change.iItem);
      // A click comes as NM_CLICK when the button goes up; the keyboard's moves are clicks too.
      if (!(GetKeyState(VK_LBUTTON) & 0x8000)) Raise(FPanelEvents.EffectsClick);
    }
  } else if (header.code == NM_CLICK) {
    Raise(FPanelEvents.EffectsClick);
  }
}

void TWin32ConfigView::DrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == kIdPreview) {
    FPreview.Paint(item.hDC, item.rcItem);
    return;
  }
  if (item.CtlID != kIdBanner) return;
  // The banner's lowered frame, the picture centred in it and cut to it.
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(item.hDC, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  const TBitmap32& banner = FSpec.Banner;
  if (banner.Empty()) return;
  const int32_t x = r.left + (r.right - r.left - banner.Width()) / 2;
  const int32_t y = r.top + (r.bottom - r.top - banner.Height()) / 2;
  const int saved = SaveDC(item.hDC);
  IntersectClipRect(item.hDC, r.left, r.top, r.right, r.bottom);
  const BITMAPINFO info = TopDownDibInfo(banner.Width(), banner.Height());
  StretchDIBits(item.hDC, x, y, banner.Width(), banner.Height(), 0, 0, banner.Width(), banner.Height(), banner.Bits(),
                &info, DIB_RGB_COLORS, SRCCOPY);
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
      if (reinterpret_cast<HWND>(lParam) == Control("tbEffectSpeed") && FModel && !FUpdating)
        FModel->SetEffectSpeed(int32_t(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == Control("PanelWebBanner") && FSpec.Layout.BannerHandCursor &&
          LOWORD(lParam) == HTCLIENT) {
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
      Raise(FPanelEvents.CloseClick);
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
