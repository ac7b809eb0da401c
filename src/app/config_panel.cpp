/*
 * Drives the settings panel of a configuration run, between the main form's hooks and the
 * platform's view. Install puts the steps into the hooks; the banner and translation steps fill
 * members that ShowConfigPanel later copies into the spec, so they must run before it.
 * ShowConfigPanel turns the package into facts, the facts into a layout, and hands the view the
 * spec, the form's settings model and the click handlers. From then on control comes back through
 * those handlers, which reread the package strings and the translations when clicked.
 */
#include "app/config_panel.h"

#include <fstream>

#include "app/ss_window.h"
#include "package/item_access.h"
#include "package/package_reader.h"
#include "package/web_address.h"
#include "pictures/picture_reader.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "runtime/message_loop.h"
#include "slideshow/item_pictures.h"
#include "transitions/effect_table.h"
#include "text/file_names.h"

namespace saver {

// The form and the view are kept by reference, so both must outlive the controller.
TConfigPanelController::TConfigPanelController(TSSWindow& form, IConfigPanelView& view)
    : FForm(form), FView(view), FEditorPlayer(form.Platform().Media, "MPlay") {}

TConfigPanelController::~TConfigPanelController() {
  // The preview exists only if its hook ran. Its timer is stopped before the members are
  // destroyed.
  if (Preview) Preview->tmrPreviewTrans.SetEnabled(false);
}

void TConfigPanelController::Install() {
  TSaverHooks& hooks = FForm.Hooks;
  // These handlers capture the controller's address, so it must stay alive and in place as long as
  // the form can call them.
  hooks.LoadBannerImage = [this](TPackageReader& reader) { LoadBannerImage(reader); };
  hooks.LoadTranslations = [this](const std::string& table) {
    // Emptying first keeps entries of an earlier table from lingering beside the new ones.
    Translations.FreeTranslations();
    Translations.LoadTranslations(table, kTranslationSection);
  };
  hooks.ShowConfigPanel = [this] { ShowConfigPanel(); };
  hooks.PrepareTransitionPreview = [this] { PrepareTransitionPreview(); };
}

void TConfigPanelController::LoadBannerImage(TPackageReader&) {
  // The banner goes through its work file like every item, which goes once read.
  TPlatform& platform = FForm.Platform();
  // Without a work folder the banner stays as it was, which is empty on a first load.
  if (!platform.WorkFolder) return;
  try {
    Banner = LoadPictureItem(FForm.State.Package, *platform.WorkFolder, BannerSource(FForm.State.Package),
                             std::string(kWorkFileBanner));
  } catch (const std::exception&) {
    // A banner that cannot be read costs only the picture, and the panel still opens. The layout
    // goes by the size recorded in the package, so HasBanner can be true while this picture is
    // empty.
    Banner = TBitmap32();
  }
}

void TConfigPanelController::ShowConfigPanel() {
  const TPackage& package = FForm.State.Package;
  const auto& strings = package.Strings.Strings;
  // The saver's panel shows in one run at a time: a second start brings the first to the front
  // and ends, writing nothing.
  if (!FView.ClaimPanel(strings[kStringSaverName])) {
    std::fprintf(stderr, "%s: the settings of this saver are open in another window, which comes to the front\n",
                 FForm.Start().InvokedName.c_str());
    FForm.CfgBox.SetVisible(false);
    FForm.Platform().Loop->Terminate();
    // Returning here leaves the view without a spec or handlers; the terminated loop ends the run.
    return;
  }
  TConfigPanelFacts facts;
  facts.HasBanner = package.Fixed.BannerSize > 0;
  facts.HasBannerAddress = !strings[kStringBannerAddress].empty();
  facts.HasWebPage = !strings[kStringWebPage].empty();
  facts.HiddenPages = FForm.PageHidden;
  facts.AllowOwnPlaylist = package.Fixed.AllowOwnPlaylist != 0;
  facts.MusicCount = package.Fixed.MusicCount;
  facts.MonitorCount = int32_t(FForm.Platform().Desktop->Monitors().size());

  TConfigPanelSpec spec;
  spec.Title = strings[kStringSaverName];
  spec.Captions = RenameFormControls(Translations);
  spec.Layout = ConfigPanelLayout(facts);
  spec.Banner = Banner;
  // Effects count from 1 but the list from 0: effect 1 is at index 0 and effect kEffectCount at
  // index kEffectCount - 1.
  for (int32_t effect = 1; effect <= kEffectCount; ++effect) spec.EffectNames.emplace_back(EffectName(effect));
  // Set before Show, so the view receives a model that already agrees with the layout.
  if (spec.Layout.SelectPlayMyOwn) FForm.PanelModel.SetPlayMyOwn(true);

  TConfigPanelEvents events;
  events.BannerClick = [this] { imgBannerClick(); };
  events.WebsiteClick = [this] { btnWebsiteClick(); };
  events.AboutClick = [this] { btnAboutClick(); };
  events.PlaylistEditorClick = [this] { btnPlaylistEditorClick(); };
  events.CloseClick = [this] { btnCloseClick(); };
  events.EffectsClick = [this] {
    // Looked up at each click, because the preview may not have been made yet.
    if (Preview) Preview->lbEffectsClick();
  };
  FView.Show(spec, FForm.PanelModel, std::move(events));
}

void TConfigPanelController::PrepareTransitionPreview() {
  Preview = std::make_unique<TTransitionPreview>(*FForm.Platform().Loop, FForm.Engine);
  // The row source is in place before Start, so the preview can ask for the selection from its
  // first step.
  Preview->SelectedRow = [this] { return FView.SelectedEffectRow(); };
  Preview->Start(FView.PreviewImage());
}

void TConfigPanelController::imgBannerClick() {
  const std::string& address = FForm.State.Package.Strings.Strings[kStringBannerAddress];
  OpenPackageAddress(*FForm.Platform().Shell, address);
}

void TConfigPanelController::btnWebsiteClick() {
  // The page keeps the scheme given to it, so the About form's link names it as opened.
  std::string& page = FForm.State.Package.Strings.Strings[kStringWebPage];
  // When no openable form is found, the page text stays unchanged and is passed on as it is.
  if (const std::optional<std::string> openable = OpenableAddress(page)) page = *openable;
  OpenPackageAddress(*FForm.Platform().Shell, page);
}

void TConfigPanelController::btnAboutClick() {
  const auto& strings = FForm.State.Package.Strings.Strings;
  TAboutSpec about;
  about.Caption = Translations.Translate("About");
  about.CloseCaption = Translations.Translate("Close");
  about.Title = strings[kStringSaverName].empty() ? std::string("Screen Saver") : strings[kStringSaverName];
  about.Text = strings[kStringAboutText];
  about.Link = strings[kStringWebPage];
  about.LinkClick = [this] {
    OpenPackageAddress(*FForm.Platform().Shell, FForm.State.Package.Strings.Strings[kStringWebPage]);
  };
  FView.ShowAbout(about);
}

void TConfigPanelController::btnPlaylistEditorClick() {
  TPlatform& platform = FForm.Platform();
  const std::string& name = FForm.State.Package.Strings.Strings[kStringSaverName];
  PlaylistEditor.LoadCustomPlayList(*platform.Settings, name);
  TPlaylistEditorSpec spec;
  // Each pair is a control's name and its English caption: btnMelodyDelete gets the translation of
  // "Remove".
  for (const auto& [control, text] : {std::pair{"TPlaylistWindow", "My Playlist"}, {"btnMelodyAdd", "Add"},
                                      {"btnMelodyDelete", "Remove"}, {"btnMelodyDelAll", "Remove All"},
                                      {"lblSoundPreview", "Sound Preview"}, {"btnClose", "Close"}})
    spec.Captions[control] = Translations.Translate(text);
  spec.PlayClick = [this] {
    const std::string path = PlaylistEditor.SelectedPath();
    if (path.empty()) return;
    // The temporary stream closes with this test, before the player opens the file. A missing file
    // returns early, so a sound already playing goes on.
    if (!std::ifstream(PathFromUtf8(path), std::ios::binary)) {
      FForm.Platform().Dialogs->MessageBox(std::string(kMissingFileMessage), FForm.State.ApplicationTitle,
                                           TMessageIcon::Error);
      return;
    }
    try {
      // The previous sound is closed before the name changes, so if Open fails the old one does
      // not keep playing.
      FEditorPlayer.Close();
      FEditorPlayer.FileName = path;
      FEditorPlayer.Open();
      FEditorPlayer.Play();
    } catch (const std::exception& error) {
      FForm.Platform().Dialogs->MessageBox(error.what(), FForm.State.ApplicationTitle, TMessageIcon::Error);
    }
  };
  spec.StopClick = [this] { FEditorPlayer.Close(); };
  // The save follows as soon as this returns, so the view must return only once the editor is
  // closed.
  FView.ShowPlaylistEditor(PlaylistEditor, spec);
  // Saved however the editor was closed.
  try {
    // Uses the same name as the load above, so the list returns to the entry it came from. A
    // failure is shown here and does not reach the view's click handling.
    PlaylistEditor.SaveCustomPlayList(*platform.Settings, name);
  } catch (const std::exception& error) {
    platform.Dialogs->MessageBox(error.what(), FForm.State.ApplicationTitle, TMessageIcon::Error);
  }
}

// Goes through the main window's own close and does not stop the loop directly.
void TConfigPanelController::btnCloseClick() { FForm.Platform().Windows->MainWindow().Close(); }

}  // namespace saver
