#include "settings/config_panel_layout.h"

namespace saver {

namespace {

struct TCaption {
  const char* Control;
  const char* Designed;
  const char* Suffix;
};

// The panel's translatable captions: the designed text each is looked up by, and the suffix put
// after the translation.
constexpr TCaption kCaptions[] = {
    {"btnAbout", "About", "..."},
    {"btnClose", "Close", ""},
    {"btnWebsite", "Website", "..."},
    {"Link", "This screen saver was created with Brightloom", ""},
    {"Label12", "&Display each image for", ""},
    {"Label13", "seconds", ""},
    {"rbMixed", "&Shuffle", ""},
    {"rbRandom", "&Random", ""},
    {"rbSequential", "&Sequential", ""},
    {"cbDesktop", "S&tart image painting on Desktop", ""},
    {"GroupBox3", "Image Duration", ""},
    {"gbOrder", "Item Order", ""},
    {"GroupBox2", "Startup", ""},
    {"tsGeneral", "General", ""},
    {"tsPosition", "Position", ""},
    {"gbPosition", "Item Position", ""},
    {"rbPosCenter", "&Center", ""},
    {"rbPosRandom", "R&andom position", ""},
    {"gbSize", "Item Size", ""},
    {"Label37", "* Maintains aspect ratio", ""},
    {"rbSizeNone", "&Do not change size", ""},
    {"rbSizeResize", "&Resize to fit screen", " *"},
    {"rbSizeResizeBig", "Resize &only if too big to fit screen", " *"},
    {"rbSizeStretch", "&Stretch to fit screen", ""},
    {"tsEffects", "Effects", ""},
    {"GroupBox9", "Selection", ""},
    {"btnSelectAll", "Select All", ""},
    {"btnSelectNone", "Select None", ""},
    {"GroupBox6", "Speed", ""},
    {"Label16", "Smooth", ""},
    {"Label26", "Fast", ""},
    {"tsSound", "Sound", ""},
    {"GroupBox10", "General", ""},
    {"cbMute", "&Mute sounds", ""},
    {"gbPlaylist", "Music Playlist", ""},
    {"btnPlaylistEditor", "Edit My Playlist...", ""},
    {"cbLoop", "&Repeat playlist", ""},
    {"cbPlayOneRandom", "S&elect and play just one random playlist item", ""},
    {"cbShuffle", "&Shuffle playlist item order", ""},
    {"rbPlayBuiltIn", "&Use built-in playlist", ""},
    {"rbPlayMyOwn", "Us&e my own playlist", ""},
    {"tsBehavior", "Behavior", ""},
    {"GroupBox12", "Exit Conditions", ""},
    {"cbExitEscape", "&ESC Button", ""},
    {"cbExitKeyboard", "&Keyboard Button", ""},
    {"cbExitMouseButton", "Mouse &Button Click", ""},
    {"cbExitMouseMove", "&Mouse Move", ""},
    {"cbDisableDualMonitor", "&Disable Dual Monitor Support", ""},
};

}  // namespace

std::map<std::string, std::string> RenameFormControls(const TTranslations& translations) {
  std::map<std::string, std::string> captions;
  for (const TCaption& c : kCaptions) captions[c.Control] = translations.Translate(c.Designed) + c.Suffix;
  // Not translated.
  captions["gbDualMonitor"] = "Dual Monitor Support";
  return captions;
}

TConfigPanelLayout ConfigPanelLayout(const TConfigPanelFacts& facts) {
  TConfigPanelLayout layout;
  layout.BannerVisible = facts.HasBanner;
  layout.BannerHandCursor = facts.HasBanner && facts.HasBannerAddress;
  layout.HeightReduction = kCreditLineHeight + (facts.HasBanner ? 0 : kBannerStripHeight);
  layout.WebsiteVisible = facts.HasWebPage;
  for (int i = 0; i < kPanelPageCount; ++i) layout.PageVisible[size_t(i)] = !facts.HiddenPages[size_t(i)];
  if (!facts.AllowOwnPlaylist) {
    layout.PlaylistGroupHeight = kPlaylistGroupHeightFixedMusic;
    layout.PlaylistChoiceVisible = false;
  }
  if (facts.MusicCount == 0) {
    layout.SelectPlayMyOwn = true;
    layout.PlayBuiltInEnabled = false;
  }
  if (facts.MusicCount == 1 && !facts.AllowOwnPlaylist) {
    layout.ShuffleChoicesVisible = false;
    layout.PlaylistGroupHeight = kPlaylistGroupHeightOneMelody;
  }
  layout.DualMonitorVisible = facts.MonitorCount > 1;
  return layout;
}

}  // namespace saver
