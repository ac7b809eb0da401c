#pragma once
// What the configuration panel shows for a given package, free of any toolkit: which parts are
// visible or enabled, and the sizes that follow. The panel's controls themselves are a table
// (config_panel_controls.h) that the views of the back ends interpret with this.
#include <array>
#include <cstddef>
#include <cstdint>

namespace saver {

// The pages, in their order on the panel.
enum class TPanelPage { tsGeneral, tsPosition, tsEffects, tsSound, tsBehavior };
inline constexpr int kPanelPageCount = 5;

// The designed sizes that behaviour rests on: the whole panel (the banner strip and the credit
// line below the pages included), and its parts.
inline constexpr int32_t kDesignedPanelWidth = 513;
inline constexpr int32_t kDesignedPanelHeight = 381;
inline constexpr int32_t kBannerStripHeight = 69;
inline constexpr int32_t kCreditLineHeight = 15;
inline constexpr int32_t kPlaylistGroupHeight = 159;
inline constexpr int32_t kPlaylistGroupHeightFixedMusic = 95;
inline constexpr int32_t kPlaylistGroupHeightOneMelody = 111;
inline constexpr int32_t kPreviewWidth = 119;
inline constexpr int32_t kPreviewHeight = 95;

// What the panel depends on, as the package and the machine say.
struct TConfigPanelFacts {
  bool HasBanner = false;          // the package carries a configuration banner
  bool HasBannerAddress = false;   // text 12
  bool HasWebPage = false;         // text 2
  std::array<bool, kPanelPageCount> HiddenPages{};
  bool AllowOwnPlaylist = false;
  int32_t MusicCount = 0;
  int32_t MonitorCount = 1;
};

struct TConfigPanelLayout {
  // The banner strip, and the hand cursor over it when it opens an address.
  bool BannerVisible = false;
  bool BannerHandCursor = false;
  // How much lower than designed the panel is: the credit line always goes, the banner strip
  // when there is no banner.
  int32_t HeightReduction = kCreditLineHeight;
  bool WebsiteVisible = false;
  std::array<bool, kPanelPageCount> PageVisible{true, true, true, true, true};
  // gbPlaylist: its height; the choice between the built-in and the own playlist (both radio
  // buttons and the editor's button); the built-in one selectable; the own one chosen for the
  // user; the shuffle and one-random boxes.
  int32_t PlaylistGroupHeight = kPlaylistGroupHeight;
  bool PlaylistChoiceVisible = true;
  bool PlayBuiltInEnabled = true;
  bool SelectPlayMyOwn = false;
  bool ShuffleChoicesVisible = true;
  // gbDualMonitor: only with more than one monitor.
  bool DualMonitorVisible = false;
};

TConfigPanelLayout ConfigPanelLayout(const TConfigPanelFacts& facts);

}  // namespace saver
