#pragma once
// The configuration panel on GTK 3: a dialog window with the banner strip, the five pages of
// settings in a notebook, the effect list with its live preview, and the About, Website and Close
// buttons; the About form and the playlist editor as modal dialogs. GTK's events are served by
// the saver's own loop (TGlibPoll), so the preview's transition and timers run as in the show.
//
// Implements:
//  [x] IConfigPanelView: captions with their keyboard accelerators, the layout's visibility and
//      enabling, the model shown again after every change the user makes
//  [x] closing by the Close button, Escape, Enter or the window's close box: one CloseClick,
//      run from the loop (never inside GTK's handler)
//  [x] the preview image: a 119 x 95 surface painted from its canvas when the transition draws
//  [x] the About form, the playlist editor with the system's file chooser
//  [x] GTK starts only when the panel is first shown (the other modes never load it)
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/gtk/gtk_api.h"

#include "backends/gtk/glib_poll.h"
#include "platform/window.h"
#include "runtime/message_loop.h"
#include "settings/config_panel_view.h"

namespace saver {

class TSdlEvents;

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

  void Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) override;
  void Refresh() override;
  void Hide() override;
  ISurface& PreviewImage() override { return FPreview; }
  int32_t SelectedEffectRow() override;
  void ShowAbout(const TAboutSpec& about) override;
  void ShowPlaylistEditor(TPlaylistEditorModel& editor, const TPlaylistEditorSpec& spec) override;

  // The main window's configuration shape shows and hides the panel.
  void SetShown(bool shown);

  // For the widgets' handlers.
  void UserChanged();
  void Post(const std::function<void()>& event);
  TSettingsPanelModel* Model() { return FModel; }
  TConfigPanelEvents& Events() { return FEvents; }
  bool Updating() const { return FUpdating; }
  GtkWidget* FWindowHandle() const { return FWindow; }

 private:
  bool StartGtk();
  GtkWidget* Caption(const char* control, GtkWidget* (*make)(const gchar*));
  GtkWidget* Frame(const char* control, GtkWidget* child);
  // A radio button of the panel; the first of a group has no `groupOf`.
  GtkWidget* Radio(const char* control, GtkWidget* groupOf);
  GtkWidget* BuildGeneral();
  GtkWidget* BuildPosition();
  GtkWidget* BuildEffects();
  GtkWidget* BuildSound();
  GtkWidget* BuildBehavior();

  TMessageLoop& FLoop;
  TSdlEvents& FSdlEvents;
  std::unique_ptr<TGlibPoll> FPoll;
  bool FStarted = false;
  TConfigPanelSpec FSpec;
  TSettingsPanelModel* FModel = nullptr;
  TConfigPanelEvents FEvents;
  bool FUpdating = false;
  TGtkPreviewSurface FPreview;

  GtkWidget* FWindow = nullptr;
  GtkWidget* FSeconds = nullptr;
  GtkWidget* FSpeed = nullptr;
  GtkWidget* FEffectList = nullptr;
  GtkListStore* FEffectStore = nullptr;
  GtkWidget* FPositionGroup = nullptr;
  GtkWidget* FPlayBuiltIn = nullptr;
  GtkWidget* FPlayMyOwn = nullptr;
  GtkWidget* FOrderNone = nullptr;
  std::map<std::string, GtkWidget*> FControls;  // by control name
};

}  // namespace saver
