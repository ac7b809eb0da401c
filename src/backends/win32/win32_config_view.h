#pragma once
// The configuration panel on Windows: the main form in its configuration shape hosts the panel,
// a child dialog of common controls made from the panel's table (config_panel_controls.h), each
// at its designed rectangle scaled with the dialog font; the About form and the playlist editor
// are modal dialogs owned by the form.
//
// Implements:
//  [x] the panel: a control of each kind of the table (the banner strip, the page control and its
//      pages as child dialogs, group boxes, labels that fit their text, check boxes, radio groups,
//      buttons, the seconds field with its arrows, the speed track bar, the effect list with tick
//      boxes showing the effects the model shows, all or only the ticked ones, the transition
//      preview's picture) with the translated captions and accelerators
//  [x] the controls bound to the settings model: a user's change goes into the model through the
//      control's binding and the controls show the model again (a last exit condition ticks
//      again, the position group follows the size)
//  [x] what the package and the machine leave out or hide, the form sized for the banner strip
//  [x] the keyboard as in any dialog: Tab, arrows, accelerators, Ctrl+Tab between the pages; Enter
//      and Escape close, as do the Close button and the window's close box
//  [x] the controls' events posted to the message loop, not run inside a window procedure
//  [x] the preview's surface, painted from its canvas
//  [x] the About form (icon, bold title, text, link) and the playlist editor (the paths, Add...
//      with the system's file dialog, Remove, Remove All, Up, Down, Play, Stop, Close), modal
//  [x] one panel per saver: a second start brings the first one's form to the front
#include "backends/win32/windows_api.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/win32/win32_dialog_kit.h"
#include "platform/window.h"
#include "settings/config_panel_view.h"

namespace saver {

class TMessageLoop;
class TWin32Events;
class TWin32WindowServices;

// The file dialog's filter for the playlist editor's "Add...": names and patterns, each ended by
// a null character, and a null character at the end.
std::wstring AudioFileFilter();
// The full paths a file dialog allowing several files returns in its buffer: one path, or a
// folder followed by the names of the files in it; empty at the first empty string.
std::vector<std::wstring> ChosenFiles(std::wstring_view buffer);

// The transition preview's picture: a retained bitmap and the canvas the preview draws on,
// shown by the panel's picture control.
class TWin32PreviewSurface : public TMemorySurface {
 public:
  void SetSize(int32_t width, int32_t height) override;
  void CanvasChanged(const TRect& rect) override;

  // The control that shows the canvas (none while the panel is not built).
  void Attach(HWND control);
  HWND Control() const { return FControl; }
  // Draws the canvas at the top left of `area`, the rest in the dialog's face colour.
  void Paint(HDC dc, const RECT& area) const;

 private:
  HWND FControl = nullptr;
};

class TWin32ConfigView : public IConfigPanelView {
 public:
  TWin32ConfigView(TWin32WindowServices& windows, TWin32Events& events, TMessageLoop& loop);
  ~TWin32ConfigView() override;
  TWin32ConfigView(const TWin32ConfigView&) = delete;
  TWin32ConfigView& operator=(const TWin32ConfigView&) = delete;

  // One panel per saver and user session: a named mutex of the session marks it, and a property
  // of the main form finds the form that shows it, which a second start restores and brings to
  // the front.
  bool ClaimPanel(const std::string& saverName) override;
  void Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) override;
  void Refresh() override;
  void Hide() override;
  ISurface& PreviewImage() override { return FPreview; }
  int32_t SelectedEffectRow() override;
  void ShowAbout(const TAboutSpec& about) override;
  void ShowPlaylistEditor(TPlaylistEditorModel& editor, const TPlaylistEditorSpec& spec) override;

  // The panel (a child dialog of the main form), none when not shown.
  HWND Panel() const { return FPanel; }
  // A control by its name on the panel ("cbMute", "edSeconds", "tsGeneral" for a page, ...);
  // none when the panel has no such control.
  HWND Control(std::string_view name) const;

 private:
  struct TPage {
    std::string Name;
    HWND Dialog = nullptr;
  };

  static INT_PTR CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR PanelMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool MainMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool KeyboardMessage(MSG& msg);

  // The scale of the designed rectangles: the panel's dialog font. (The one place that turns
  // designed pixels into the screen's.)
  TDialogScale Scale() const;
  void Build();
  // The control of a row at `r` (pixels of its parent); none when it cannot be made.
  HWND Make(size_t row, const RECT& r, bool startsGroup);
  void MakePages(HWND tabs);
  HWND MakeCheckList(size_t row, HWND parent, DWORD style, const RECT& r, const TDialogScale& s);
  // The effect list's rows and ticks as the model has them.
  void ShowEffects(HWND list, const TCheckListModel& effects);
  HWND MakePreview(size_t row, HWND parent, const RECT& r);
  std::wstring Caption(size_t row) const;
  // The row of a control's identifier, and the identifier of a row.
  std::optional<size_t> RowOf(int id) const;
  static int IdOf(size_t row);
  void ShowPage(int tab);
  void Destroy();

  void Command(int id, int code);
  void Notify(const NMHDR& header);
  void ValueTyped(size_t row);
  void ShowValue(size_t row, bool always);
  void DrawItem(const DRAWITEMSTRUCT& item);
  void DrawBanner(const DRAWITEMSTRUCT& item) const;
  void Raise(TPanelEvent event);

  TWin32WindowServices& FWindows;
  TWin32Events& FEvents;
  TMessageLoop& FLoop;
  TWin32PreviewSurface FPreview;
  // The effect of each row of the effect list: the model may show only some.
  std::vector<int32_t> FShownEffects;
  HANDLE FClaim = nullptr;  // the mutex of the saver's panel, while this run shows it
  uintptr_t FClaimKey = 0;  // the saver's key: the value of the form's property

  TConfigPanelSpec FSpec;
  TSettingsPanelModel* FModel = nullptr;
  TConfigPanelEvents FPanelEvents;
  HWND FPanel = nullptr;
  HWND FTabs = nullptr;
  std::vector<TPage> FPages;            // the visible pages, in the order of their tabs
  std::vector<HWND> FRows;              // each row's control, none for a row left out
  std::map<size_t, HWND> FSpinArrows;   // the arrows of each spin edit
  std::map<std::string, HWND, std::less<>> FControls;
  HWND FLastFocus = nullptr;             // the control that had the focus when the form lost it
  bool FUpdating = false;                // the controls are being set from the model
};

}  // namespace saver
