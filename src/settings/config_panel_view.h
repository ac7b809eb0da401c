#pragma once
// The seam between the configuration panel and the back end that shows it: the view builds the
// panel from the table of its controls (config_panel_controls.h) with the package's captions and
// layout, and binds it to the settings model; the user's changes go into the model through the
// controls' bindings and the view shows the model again after each; the buttons that do more
// than change a setting come back as events. The About form and the playlist
// editor are modal forms of the same view. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "settings/config_panel_controls.h"
#include "settings/playlist_editor.h"
#include "settings/settings_panel_model.h"

namespace saver {

class ISurface;

struct TConfigPanelSpec {
  std::string Title;  // the window's caption: the saver's name
  std::map<std::string, std::string> Captions;  // by control name, see RenameFormControls
  TConfigPanelLayout Layout;
  TBitmap32 Banner;  // empty when the package has none or it cannot be read
  std::vector<std::string> EffectNames;  // effect 1 first
};

struct TConfigPanelEvents {
  std::function<void()> BannerClick;
  std::function<void()> AboutClick;
  std::function<void()> WebsiteClick;
  std::function<void()> PlaylistEditorClick;
  // Any way of closing the panel: its Close button, Enter, Escape, the window's close box.
  std::function<void()> CloseClick;
  // A click anywhere in the effect list (after the view has updated the selection).
  std::function<void()> EffectsClick;

  // The handler of a control's event (an empty one for none).
  const std::function<void()>& Of(TPanelEvent event) const {
    static const std::function<void()> kNone;
    switch (event) {
      case TPanelEvent::BannerClick: return BannerClick;
      case TPanelEvent::AboutClick: return AboutClick;
      case TPanelEvent::WebsiteClick: return WebsiteClick;
      case TPanelEvent::PlaylistEditorClick: return PlaylistEditorClick;
      case TPanelEvent::CloseClick: return CloseClick;
      case TPanelEvent::EffectsClick: return EffectsClick;
      case TPanelEvent::None: break;
    }
    return kNone;
  }
};

struct TAboutSpec {
  std::string Caption = "About";
  std::string CloseCaption = "Close";
  std::string Title;  // "Screen Saver" unless the package names the saver
  std::string Text;
  std::string Link;   // hidden when empty
  std::function<void()> LinkClick;
};

struct TPlaylistEditorSpec {
  std::map<std::string, std::string> Captions;  // "TPlaylistWindow", "btnMelodyAdd", ...
  // The sound preview's buttons.
  std::function<void()> PlayClick;
  std::function<void()> StopClick;
};

class IConfigPanelView {
 public:
  virtual ~IConfigPanelView() = default;
  // Makes this run the one that shows the panel of the saver named `saverName` (for the settings
  // it writes, letter case aside), before the panel is shown. False when another run shows it
  // already: that one has been asked to bring its panel to the front, and this run shows none.
  // Two panels of one saver would each write its settings when closed, the last silently winning.
  virtual bool ClaimPanel(const std::string& saverName) { return true; }
  // Builds the panel and shows it. `model` outlives the view.
  virtual void Show(const TConfigPanelSpec& spec, TSettingsPanelModel& model, TConfigPanelEvents events) = 0;
  // The controls show the model again (after a change the view did not make itself).
  virtual void Refresh() = 0;
  virtual void Hide() = 0;
  // The 119 x 95 picture that the transition preview draws on.
  virtual ISurface& PreviewImage() = 0;
  // The effect list's selected row (0 for effect 1), -1 when none.
  virtual int32_t SelectedEffectRow() = 0;
  // Modal forms; they return when the user closes them.
  virtual void ShowAbout(const TAboutSpec& about) = 0;
  virtual void ShowPlaylistEditor(TPlaylistEditorModel& editor, const TPlaylistEditorSpec& spec) = 0;
};

}  // namespace saver
