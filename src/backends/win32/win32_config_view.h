#pragma once
// The configuration panel on Windows: the main form in its configuration shape hosts the panel,
// a child dialog of common controls laid out as designed and scaled with the dialog font; the
// About form and the playlist editor are modal dialogs owned by the form.
//
// Implements:
//  [x] the panel: the banner strip (the package's picture centred in a lowered frame, the hand
//      cursor over it when it opens an address), the page control with the visible pages, their
//      groups and controls with the translated captions and their accelerators, the effect list
//      with tick boxes, the speed track bar, the seconds field with its arrows, the radio groups
//      and check boxes, the transition preview's picture, About, Website and Close
//  [x] the controls bound to the settings model: a user's change goes into the model through its
//      click rules and the controls show the model again (a last exit condition ticks again, the
//      position group follows the size)
//  [x] the playlist group's and dual-monitor group's rules, the form sized for the banner strip
//  [x] the keyboard as in any dialog: Tab, arrows, accelerators, Ctrl+Tab between the pages; Enter
//      and Escape close, as do the Close button and the window's close box
//  [x] the buttons' events posted to the message loop, not run inside a window procedure
//  [x] the preview's surface, painted from its canvas
//  [x] the About form (icon, bold title, text, link) and the playlist editor (the paths, Add...
//      with the system's file dialog, Remove, Remove All, Up, Down, Play, Stop, Close), modal
#include "backends/win32/windows_api.h"

#include <map>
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

  void Build();
  void BuildGeneral(HWND page, const TDialogScale& s);
  void BuildPosition(HWND page, const TDialogScale& s);
  void BuildEffects(HWND page, const TDialogScale& s);
  void BuildSound(HWND page, const TDialogScale& s);
  void BuildBehavior(HWND page, const TDialogScale& s);
  HWND Add(std::string_view name, HWND parent, const wchar_t* className, DWORD style, DWORD exStyle, int id,
           const RECT& r);
  // A control with the caption of its name.
  HWND AddCaptioned(std::string_view name, HWND parent, const wchar_t* className, DWORD style, int id,
                    const RECT& r);
  std::wstring Caption(std::string_view name) const;
  void ShowPage(int tab);
  void Destroy();

  void Command(int id, int code);
  void Notify(const NMHDR& header);
  void SecondsChanged();
  void ShowSeconds(bool always);
  void DrawItem(const DRAWITEMSTRUCT& item);
  void Raise(const std::function<void()>& event);

  TWin32WindowServices& FWindows;
  TWin32Events& FEvents;
  TMessageLoop& FLoop;
  TWin32PreviewSurface FPreview;

  TConfigPanelSpec FSpec;
  TSettingsPanelModel* FModel = nullptr;
  TConfigPanelEvents FPanelEvents;
  HWND FPanel = nullptr;
  HWND FTabs = nullptr;
  std::vector<TPage> FPages;       // the visible pages, in the order of their tabs
  std::map<std::string, HWND, std::less<>> FControls;
  HWND FLastFocus = nullptr;        // the control that had the focus when the form lost it
  bool FUpdating = false;           // the controls are being set from the model
};

}  // namespace saver
