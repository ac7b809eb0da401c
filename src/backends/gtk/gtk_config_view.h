#pragma once
// The configuration panel on GTK 3: an interpreter of the panel's table (config_panel_controls.h)
// in a dialog window: a widget for each kind of control, packed in row order (the rows that
// share a line side by side) in GTK's own spacing, set from the model and read back through the
// controls' bindings, their events forwarded. The About form and the playlist editor are modal
// dialogs. GTK's events are served by the saver's own loop (TGlibPoll), so the preview's
// transition and timers run as in the show. The package's texts are Windows-1252: every text goes
// to GTK as UTF-8.
//
// Implements:
//  [x] IConfigPanelView: captions with their keyboard accelerators, the layout's visibility and
//      enabling, the model shown again after every change the user makes
//  [x] closing by the Close button, Escape, Enter or the window's close box: one CloseClick,
//      run from the loop (never inside GTK's handler)
//  [x] the effect list: every click in it is its event, a second click on the selected row too;
//      it shows the effects the model shows (all, or only the ticked ones)
//  [x] the preview image: a 119 x 95 surface painted from its canvas when the transition draws
//  [x] the About form, the playlist editor with the system's file chooser
//  [x] GTK starts only when the panel is first shown (the other modes never load it)
//  [x] one panel per saver and settings file: a second start brings this panel to the front
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/gtk/gtk_api.h"

#include "backends/gtk/glib_poll.h"
#include "backends/posix/panel_instance.h"
#include "platform/window.h"
#include "runtime/message_loop.h"
#include "settings/config_panel_view.h"

namespace saver {

class TSdlEvents;

// A text of the package (Windows-1252) as GTK takes it (UTF-8).
std::string GtkText(const std::string& text);
// A caption with its "&" accelerator as GTK writes it ("_"), in UTF-8: "&&" is a plain "&" and a
// "_" is doubled.
std::string GtkMnemonic(const std::string& caption);

// The preview's picture: both layers in memory, the canvas painted into a drawing area.
class TGtkPreviewSurface : public TMemorySurface {
 public:
  void SetSize(int32_t width, int32_t height) override;
  void CanvasChanged(const TRect& rect) override;
  void Paint(cairo_t* cr);
  GtkWidget* Area = nullptr;
};

class TGtkConfigView : public IConfigPanelView {
 public:
  TGtkConfigView(TMessageLoop& loop, TSdlEvents& events);
  ~TGtkConfigView() override;
  TGtkConfigView(const TGtkConfigView&) = delete;
  TGtkConfigView& operator=(const TGtkConfigView&) = delete;

  // One panel per saver and settings file (posix/panel_instance.h); a second start raises this one.
  bool ClaimPanel(const std::string& saverName) override;
  void Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) override;
  void Refresh() override;
  void Hide() override;
  ISurface& PreviewImage() override { return FPreview; }
  int32_t SelectedEffectRow() override;
  void ShowAbout(const TAboutSpec& about) override;
  void ShowPlaylistEditor(TPlaylistEditorModel& editor, const TPlaylistEditorSpec& spec) override;

  // The main window's configuration shape shows and hides the panel.
  void SetShown(bool shown);

 private:
  bool StartGtk();
  // The widget of a row and what is in it; none for a row the package leaves out.
  GtkWidget* Make(size_t row);
  // The rows, packed in lines `spacing` apart.
  GtkWidget* Pack(const std::vector<size_t>& rows, int border, int spacing);
  GtkWidget* MakeRadio(size_t row, const std::string& label);
  GtkWidget* MakeCheckList(size_t row);
  GtkWidget* MakeBanner();
  // The effect list's rows and ticks as the model has them.
  void ShowEffects(const TCheckListModel& effects);
  void Post(TPanelEvent event);
  // GTK's font against the design's: the base units of a label's text, in hundredths of a pixel.
  void MeasureFont();

  // What the widgets report.
  static void OnToggled(GtkToggleButton* button, gpointer data);
  static void OnClicked(GtkButton* button, gpointer data);
  static void OnValueChanged(GtkWidget* widget, gpointer data);
  static void OnEffectTicked(GtkCellRendererToggle* cell, gchar* path, gpointer data);
  static gboolean OnEffectPressed(GtkWidget* list, GdkEventButton* event, gpointer data);
  static void OnEffectSelected(GtkTreeSelection* selection, gpointer data);
  static gboolean OnKey(GtkWidget* window, GdkEventKey* key, gpointer data);
  static gboolean OnDelete(GtkWidget* window, GdkEvent* event, gpointer data);
  static gboolean OnBannerPressed(GtkWidget* banner, GdkEventButton* event, gpointer data);

  TMessageLoop& FLoop;
  TSdlEvents& FSdlEvents;
  TPanelInstance FInstance;
  std::unique_ptr<TGlibPoll> FPoll;
  bool FStarted = false;
  TConfigPanelSpec FSpec;
  TSettingsPanelModel* FModel = nullptr;
  TConfigPanelEvents FEvents;
  bool FUpdating = false;
  // A press in the effect list raises its event once GTK has handled it: the selection it makes
  // on the way is not a second event.
  bool FEffectPressed = false;
  TGtkPreviewSurface FPreview;

  GtkWidget* FWindow = nullptr;
  int32_t FBaseX100 = kDesignBaseUnitX * 100, FBaseY100 = kDesignBaseUnitY * 100;
  std::vector<TPanelRect> FRects;
  std::vector<GtkWidget*> FWidgets;  // by row; none for a row left out
  // GTK's radio groups always have a member on: a hidden one stands for "none selected", one for
  // each group, by its binding's kind.
  std::map<TPanelValue, GtkWidget*> FRadioNone;
  GtkWidget* FEffectList = nullptr;
  GtkListStore* FEffectStore = nullptr;
  // The effect of each row of the list: the model may show only some.
  std::vector<int32_t> FShownEffects;
};

}  // namespace saver
