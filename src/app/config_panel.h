#pragma once
// The configuration panel of a configuration run: the package's banner, translations and facts
// turned into what the platform's view shows, the settings model bound to it, the transition
// preview, the About form, the playlist editor with its sound preview, and the addresses the
// banner and the buttons open. It plugs into the main form's hooks. Main thread only.
#include <memory>
#include <string>

#include "draw/bitmap32.h"
#include "settings/config_panel_view.h"
#include "settings/playlist_editor.h"
#include "settings/transition_preview.h"
#include "settings/translations.h"
#include "sound/media_player.h"

namespace saver {

class TSSWindow;
class TPackageReader;

class TConfigPanelController {
 public:
  TConfigPanelController(TSSWindow& form, IConfigPanelView& view);
  ~TConfigPanelController();
  TConfigPanelController(const TConfigPanelController&) = delete;
  TConfigPanelController& operator=(const TConfigPanelController&) = delete;

  // Puts the controller's steps into the form's hooks.
  void Install();

  void LoadBannerImage(TPackageReader& reader);
  void ShowConfigPanel();
  void PrepareTransitionPreview();

  void imgBannerClick();
  void btnWebsiteClick();
  void btnAboutClick();
  void btnPlaylistEditorClick();
  void btnCloseClick();

  TTranslations Translations;
  TBitmap32 Banner;
  TPlaylistEditorModel PlaylistEditor;
  std::unique_ptr<TTransitionPreview> Preview;

 private:
  TSSWindow& FForm;
  IConfigPanelView& FView;
  // The playlist editor's sound preview.
  TMediaPlayer FEditorPlayer;
};

}  // namespace saver
