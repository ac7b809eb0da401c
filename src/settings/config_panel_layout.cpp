/*
 * Derives the panel's layout in one pass from what the package and the machine offer, with later
 * rules overriding earlier ones.
 */
#include "settings/config_panel_layout.h"

namespace saver {

TConfigPanelLayout ConfigPanelLayout(const TConfigPanelFacts& facts) {
  TConfigPanelLayout layout;
  layout.BannerVisible = facts.HasBanner;
  layout.BannerHandCursor = facts.HasBanner && facts.HasBannerAddress;
  // With a banner the panel loses 15, without one 15 + 69 = 84.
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
  // Must come after the AllowOwnPlaylist test: here 111 replaces the 95 set there.
  if (facts.MusicCount == 1 && !facts.AllowOwnPlaylist) {
    layout.ShuffleChoicesVisible = false;
    layout.PlaylistGroupHeight = kPlaylistGroupHeightOneMelody;
  }
  layout.DualMonitorVisible = facts.MonitorCount > 1;
  return layout;
}

}  // namespace saver
