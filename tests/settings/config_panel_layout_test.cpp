// The configuration panel's captions and layout from the package: the translation table's
// sections and line breaks, the first matching line winning, and what the package's banner,
// texts, hidden pages and music make visible.
#include <gtest/gtest.h>

#include "settings/config_panel_controls.h"
#include "settings/translations.h"

namespace saver {
namespace {

// A text without a matching line comes back unchanged, which is what the cases for a wrong
// section, a wrong case and an empty table expect. Matching includes the ampersand of the shortcut
// key.
TEST(Translations, OnlyTheAskedSectionCountsAndTheFirstMatchWins) {
  struct TCase {
    const char* Name;
    // Table holds the raw text of the file with its own line ends, whereas Text and Expected hold
    // real line breaks: #13 in the table stands for \r\n on both sides of the equals sign.
    std::string Table;
    std::string Text, Expected;
  } const cases[] = {
      {"in the section", "Screen Saver\r\n&Mute sounds=&Stumm\r\n", "&Mute sounds", "&Stumm"},
      {"another section", "Other\r\n&Mute sounds=&Stumm\r\n", "&Mute sounds", "&Mute sounds"},
      {"a section that ends", "Screen Saver\nClose=Schliessen\nOther\n&Mute sounds=&Stumm", "&Mute sounds", "&Mute sounds"},
      {"bare CR line ends", "Screen Saver\rClose=Fermer\rAbout=A propos", "About", "A propos"},
      {"the first line wins", "Screen Saver\nClose=Eins\nClose=Zwei\n", "Close", "Eins"},
      {"case counts", "screen saver\nClose=Fermer\n", "Close", "Close"},
      {"source case counts", "Screen Saver\nclose=Fermer\n", "Close", "Close"},
      {"the first = splits", "Screen Saver\nA=B=C\n", "A", "B=C"},
      {"line breaks as #13", "Screen Saver\nTwo#13Lines=Zwei#13Zeilen\n", "Two\r\nLines", "Zwei\r\nZeilen"},
      {"empty table", "", "Close", "Close"},
  };
  for (const TCase& c : cases) {
    TTranslations translations;
    translations.LoadTranslations(c.Table, kTranslationSection);
    EXPECT_EQ(translations.Translate(c.Text), c.Expected) << c.Name;
  }
}

TEST(Translations, RenameFormControlsTranslatesWithSuffixesAndLeavesTheRest) {
  TTranslations translations;
  translations.LoadTranslations("Screen Saver\n&Mute sounds=&Stumm\nAbout=Info\n&Resize to fit screen=&Einpassen\n"
                                "Dual Monitor Support=Zwei\nShow only &selected effects=Nur &gew\xE4hlte Effekte\n",
                                kTranslationSection);
  // The result maps control names to finished captions. The byte \xE4 must pass through as it is,
  // with no conversion of the encoding.
  const auto captions = RenameFormControls(translations);
  EXPECT_EQ(captions.at("cbMute"), "&Stumm");
  EXPECT_EQ(captions.at("btnAbout"), "Info...");
  EXPECT_EQ(captions.at("rbSizeResize"), "&Einpassen *");
  // No line translates this caption, so the source text is used, and it still gets its " *"
  // suffix.
  EXPECT_EQ(captions.at("rbSizeResizeBig"), "Resize &only if too big to fit screen *");
  EXPECT_EQ(captions.at("btnWebsite"), "Website...");
  EXPECT_EQ(captions.at("tsBehavior"), "Behavior");
  EXPECT_EQ(captions.at("gbDualMonitor"), "Dual Monitor Support");
  EXPECT_EQ(captions.at("cbOnlyTicked"), "Nur &gew\xE4hlte Effekte");
  // Untranslated captions are counted as well, so adding or removing a control that
  // RenameFormControls covers changes this number.
  EXPECT_EQ(captions.size(), 50u);
  // Freeing drops the loaded lines, and a later call falls back to the source captions instead of
  // failing.
  translations.FreeTranslations();
  EXPECT_EQ(RenameFormControls(translations).at("cbMute"), "&Mute sounds");
}

TEST(ConfigPanelLayout, FollowsTheBannerTextsPagesMusicAndMonitors) {
  TConfigPanelFacts facts;
  facts.AllowOwnPlaylist = true;
  facts.MusicCount = 3;
  TConfigPanelLayout plain = ConfigPanelLayout(facts);
  EXPECT_FALSE(plain.BannerVisible);
  // Without a banner the panel loses 69 + 15 = 84; with one, the 15 alone remain.
  EXPECT_EQ(plain.HeightReduction, 69 + 15);
  EXPECT_FALSE(plain.WebsiteVisible);
  EXPECT_EQ(plain.PlaylistGroupHeight, 159);
  EXPECT_TRUE(plain.PlaylistChoiceVisible && plain.PlayBuiltInEnabled && plain.ShuffleChoicesVisible);
  EXPECT_FALSE(plain.SelectPlayMyOwn);
  EXPECT_FALSE(plain.DualMonitorVisible);

  facts.HasBanner = true;
  facts.HasWebPage = true;
  // The same facts are reused with more switched on, so own playlists and the three melodies still
  // apply from here.
  facts.HiddenPages[size_t(TPanelPage::tsSound)] = true;
  facts.MonitorCount = 2;
  TConfigPanelLayout full = ConfigPanelLayout(facts);
  EXPECT_TRUE(full.BannerVisible);
  EXPECT_FALSE(full.BannerHandCursor);
  EXPECT_EQ(full.HeightReduction, 15);
  EXPECT_TRUE(full.WebsiteVisible);
  EXPECT_EQ(full.PageVisible, (std::array<bool, 5>{true, true, true, false, true}));
  EXPECT_TRUE(full.DualMonitorVisible);
  // The hand cursor needs an address besides the banner; the banner alone was checked above.
  facts.HasBannerAddress = true;
  EXPECT_TRUE(ConfigPanelLayout(facts).BannerHandCursor);

  struct TCase {
    bool AllowOwn;
    int32_t Music;
    int32_t Height;
    // Choice follows AllowOwn, while BuiltInEnabled and MyOwn are opposites decided by whether
    // there is music. Shuffle is lost just for one melody without own playlists. With neither
    // music nor permission, the own playlist is selected although the choice is hidden.
    bool Choice, BuiltInEnabled, MyOwn, Shuffle;
  } const cases[] = {
      {true, 0, 159, true, false, true, true},
      {false, 3, 95, false, true, false, true},
      {false, 1, 111, false, true, false, false},
      {true, 1, 159, true, true, false, true},
      {false, 0, 95, false, false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.AllowOwn) + " " + std::to_string(c.Music));
    TConfigPanelFacts f;
    f.AllowOwnPlaylist = c.AllowOwn;
    f.MusicCount = c.Music;
    const TConfigPanelLayout l = ConfigPanelLayout(f);
    EXPECT_EQ(l.PlaylistGroupHeight, c.Height);
    EXPECT_EQ(l.PlaylistChoiceVisible, c.Choice);
    EXPECT_EQ(l.PlayBuiltInEnabled, c.BuiltInEnabled);
    EXPECT_EQ(l.SelectPlayMyOwn, c.MyOwn);
    EXPECT_EQ(l.ShuffleChoicesVisible, c.Shuffle);
  }
}

}  // namespace
}  // namespace saver
