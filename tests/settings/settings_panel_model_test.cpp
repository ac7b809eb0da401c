// The configuration panel's setting controls: loading the settings, the click rules, and the
// values closing the panel writes.
#include "settings/settings_panel_model.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/memory_settings_store.h"

namespace saver {
namespace {

using enum TPanelCheckBox;
using enum TSizeButton;
using enum TPositionButton;
using enum TOrderButton;

// The four boxes bound by the rule that one exit condition stays ticked when the user clicks.
constexpr TPanelCheckBox kExitBoxes[] = {cbExitMouseMove, cbExitMouseButton, cbExitKeyboard,
                                         cbExitEscape};

TSettings WithStretch(int32_t stretch) {
  TSettings s;
  s.Stretch = stretch;
  return s;
}

// Checks the panel before any LoadSettings call. The display order is the one choice here without
// a button; loading gives it one, so OrderTag() and WrittenSettings() are read in these tests only
// after a load.
TEST(SettingsPanelModel, StartsAsDesigned) {
  TSettingsPanelModel panel;
  EXPECT_EQ(panel.Seconds(), 5);
  EXPECT_FALSE(panel.OrderButton().has_value());
  EXPECT_EQ(panel.SizeButton(), rbSizeResize);
  EXPECT_EQ(panel.PositionButton(), rbPosCenter);
  EXPECT_FALSE(panel.PositionEnabled());
  EXPECT_EQ(panel.EffectSpeed(), 4);
  EXPECT_EQ(EffectsToString(panel.Effects()), "");
  EXPECT_TRUE(panel.Checked(cbLoop));
  EXPECT_TRUE(panel.Checked(cbExitMouseMove));
  EXPECT_TRUE(panel.Checked(cbExitMouseButton));
  EXPECT_TRUE(panel.Checked(cbExitKeyboard));
  EXPECT_FALSE(panel.Checked(cbExitEscape));
  EXPECT_FALSE(panel.Checked(cbMute));
  EXPECT_FALSE(panel.PlayMyOwn());
}

// The written code is the size tag, plus the position tag where the size allows a position. Size
// tag 4 with random position, tag 1, gives 5, while tag 1 for stretching is written alone. Loading
// splits the code again: 3 becomes size 2 and position 1.
TEST(SettingsPanelModel, StretchCodesSelectSizeAndPosition) {
  struct TCase {
    int32_t Stretch;
    TSizeButton Size;
    TPositionButton Position;
    int32_t SizeTag, PositionTag;
    bool PositionEnabled;
    int32_t Written;
  };
  const TCase cases[] = {
      {0, rbSizeResize, rbPosCenter, 0, 0, false, 0},
      {1, rbSizeStretch, rbPosCenter, 1, 0, false, 1},
      {2, rbSizeNone, rbPosCenter, 2, 0, true, 2},
      {3, rbSizeNone, rbPosRandom, 2, 1, true, 3},
      {4, rbSizeResizeBig, rbPosCenter, 4, 0, true, 4},
      {5, rbSizeResizeBig, rbPosRandom, 4, 1, true, 5},
      {6, rbSizeResize, rbPosCenter, 0, 0, false, 0},   // unknown codes keep the design
      {-1, rbSizeResize, rbPosCenter, 0, 0, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stretch);
    TSettingsPanelModel panel;
    // A new panel for each case matters for the codes 6 and -1: they leave the buttons as they
    // were, so a reused panel would show the case before.
    panel.LoadSettings(WithStretch(c.Stretch), 1);
    EXPECT_EQ(panel.SizeButton(), c.Size);
    EXPECT_EQ(panel.PositionButton(), c.Position);
    EXPECT_EQ(panel.SizeTag(), c.SizeTag);
    EXPECT_EQ(panel.PositionTag(), c.PositionTag);
    EXPECT_EQ(panel.PositionEnabled(), c.PositionEnabled);
    EXPECT_EQ(panel.WrittenSettings().Stretch, c.Written);
  }
}

TEST(SettingsPanelModel, PositionCountsOnlyForSizesThatKeepRoom) {
  // Random position chosen, then "Stretch to fit screen": saved as 1.
  TSettingsPanelModel stretched;
  // Code 3 loads as size tag 2 with position tag 1. The click changes the size only, so the
  // position tag is still 1 but must not be added: a sum would give 2, the code for an unchanged
  // size in the centre.
  stretched.LoadSettings(WithStretch(3), 1);
  stretched.Click(rbSizeStretch);
  EXPECT_EQ(stretched.PositionTag(), 1);
  EXPECT_FALSE(stretched.PositionEnabled());
  EXPECT_EQ(stretched.WrittenSettings().Stretch, 1);

  // "Do not change size" with random position, then "Resize to fit screen": saved as 0.
  TSettingsPanelModel resized;
  resized.LoadSettings(WithStretch(0), 1);
  resized.Click(rbSizeNone);
  EXPECT_TRUE(resized.PositionEnabled());
  // The position can be chosen now because the size click before it enabled the group. Size tag 2
  // and position tag 1 make 3.
  resized.Click(rbPosRandom);
  EXPECT_EQ(resized.WrittenSettings().Stretch, 3);
  // The random position is kept while its group is disabled, which the last step of this test
  // depends on.
  resized.Click(rbSizeResize);
  EXPECT_FALSE(resized.PositionEnabled());
  EXPECT_EQ(resized.WrittenSettings().Stretch, 0);

  // Back to a size that keeps room: the remembered position counts again.
  resized.Click(rbSizeResizeBig);
  EXPECT_TRUE(resized.PositionEnabled());
  EXPECT_EQ(resized.WrittenSettings().Stretch, 5);
}

// Values outside 1 to 60 move to the nearer limit on loading: 0 and -7 become 1, 61 and 3600
// become 60. The panel writes the limited value, so opening and closing it can change a stored
// number that the user never touched.
TEST(SettingsPanelModel, SecondsAreShownAndWrittenWithinTheSpinLimits) {
  const std::pair<int32_t, int32_t> cases[] = {{5, 5}, {1, 1}, {60, 60}, {0, 1},
                                               {-7, 1}, {61, 60}, {3600, 60}};
  for (auto [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    TSettings s;
    s.Seconds = stored;
    TSettingsPanelModel panel;
    panel.LoadSettings(s, 1);
    EXPECT_EQ(panel.Seconds(), shown);
    EXPECT_EQ(panel.WrittenSettings().Seconds, shown);
  }
  TSettingsPanelModel panel;
  // The setter keeps the same limits as loading, so 75 ends at 60.
  panel.SetSeconds(75);
  EXPECT_EQ(panel.Seconds(), 60);
}

// The same rule as for the seconds, with the limits 1 and 10: a stored 0 is shown and written as
// 1, a stored 11 as 10.
TEST(SettingsPanelModel, EffectSpeedStaysOnTheTrackBar) {
  const std::pair<int32_t, int32_t> cases[] = {{4, 4}, {1, 1}, {10, 10}, {0, 1}, {11, 10}};
  for (auto [stored, shown] : cases) {
    TSettings s;
    s.EffectSpeed = stored;
    TSettingsPanelModel panel;
    panel.LoadSettings(s, 1);
    EXPECT_EQ(panel.EffectSpeed(), shown) << stored;
    EXPECT_EQ(panel.WrittenSettings().EffectSpeed, shown) << stored;
  }
}

TEST(SettingsPanelModel, DisplayOrderSelectsItsButton) {
  struct TCase {
    int32_t Stored;
    TOrderButton Button;
    int32_t Written;
  };
  // Outside 0..2 the panel shows sequential and stores what it shows.
  const TCase cases[] = {{0, rbSequential, 0}, {1, rbRandom, 1}, {2, rbMixed, 2},
                         {3, rbSequential, 0}, {-1, rbSequential, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    TSettings s;
    s.DisplayOrder = c.Stored;
    TSettingsPanelModel panel;
    panel.LoadSettings(s, 1);
    // OrderButton() is optional, and an empty one equals no button, so this also proves that
    // loading has chosen one.
    EXPECT_EQ(panel.OrderButton(), c.Button);
    EXPECT_EQ(panel.OrderTag(), c.Written);
    EXPECT_EQ(panel.WrittenSettings().DisplayOrder, c.Written);
  }
  TSettingsPanelModel panel;
  panel.LoadSettings(TSettings{}, 1);
  // The buttons exclude each other: the second click replaces the first choice, and the written
  // order goes from 2 to 1.
  panel.Click(rbMixed);
  EXPECT_EQ(panel.WrittenSettings().DisplayOrder, 2);
  panel.Click(rbRandom);
  EXPECT_EQ(panel.WrittenSettings().DisplayOrder, 1);
}

// A stored selection is a string with one byte for each effect code. Loading ticks the matching
// list rows and writing walks the list, so the stored order is lost: the codes 120 and 2 come back
// as 2 and 120.
TEST(SettingsPanelModel, EffectSelectionLoadsAndWrites) {
  struct TCase {
    std::string Stored;
    std::string Written;
  };
  const TCase cases[] = {
      {"", ""},                          // no transition ticked
      {"\x01\x79\x05", "\x01\x05"},      // code 121 ignored, the others ticked
      {"\x78\x02", "\x02\x78"},          // written in list order
  };
  for (const TCase& c : cases) {
    TSettings s;
    s.Effect = c.Stored;
    TSettingsPanelModel panel;
    panel.LoadSettings(s, 1);
    EXPECT_EQ(panel.WrittenSettings().Effect, c.Written);
  }
  TSettingsPanelModel panel;
  panel.btnSelectAllClick();
  // One byte for each code from 1 to 120, so the length of the text is the number of ticked
  // effects.
  EXPECT_EQ(panel.WrittenSettings().Effect.size(), 120u);
  panel.btnSelectNoneClick();
  EXPECT_EQ(panel.WrittenSettings().Effect, "");
}

TEST(SettingsPanelModel, TheEffectListCanShowOnlyTheTickedEffects) {
  TSettings s;
  // Rows count from 0 and codes from 1, so codes 3, 30 and 115 are rows 2, 29 and 114. They are
  // stored out of order here, while the shown rows come in list order.
  s.Effect = std::string("\x03\x73\x1E", 3);  // effects 3, 115 and 30
  TSettingsPanelModel panel;
  panel.LoadSettings(s, 1);
  const TPanelBinding only{TPanelValue::OnlyTicked, 0};
  // A reference to the panel's own list, so the clicks below show in it and its changes reach
  // WrittenSettings().
  TCheckListModel& list = panel.Effects();
  EXPECT_FALSE(panel.IsOn(only));
  EXPECT_EQ(list.ShownRows().size(), 120u);
  // The shown rows are picked at the moment of this click, from the effects ticked then. Later
  // unticking does not pick them anew.
  EXPECT_TRUE(panel.Click(only));
  EXPECT_TRUE(panel.IsOn(only));
  EXPECT_EQ(list.ShownRows(), (std::vector<int32_t>{2, 29, 114}));
  // An effect unticked there stays in the list, to be ticked again; Select None keeps the rows,
  // Select All shows every effect, as every one is ticked.
  list.SetChecked(29, false);
  EXPECT_EQ(list.ShownRows(), (std::vector<int32_t>{2, 29, 114}));
  panel.btnSelectNoneClick();
  EXPECT_EQ(list.ShownRows(), (std::vector<int32_t>{2, 29, 114}));
  panel.btnSelectAllClick();
  EXPECT_EQ(list.ShownRows().size(), 120u);
  // The second click turns the filter off again. The list already showed 120 rows after Select
  // All, so only IsOn tells the two states apart here.
  EXPECT_TRUE(panel.Click(only));
  EXPECT_FALSE(panel.IsOn(only));
  EXPECT_EQ(list.ShownRows().size(), 120u);
  // Not a setting: closing the panel writes the selection, nothing of the list's view.
  EXPECT_EQ(panel.WrittenSettings().Effect.size(), 120u);
}

// The rule looks at the state when the click comes: a click that would untick the only ticked exit
// box changes nothing. Without it the user could leave the screen saver with no exit condition
// ticked.
TEST(SettingsPanelModel, LastExitConditionCannotBeUnticked) {
  TSettings s;
  s.ExitMouseMove = false;
  s.ExitMouseButton = false;
  s.ExitKeyboard = true;
  s.ExitESC = false;
  TSettingsPanelModel panel;
  panel.LoadSettings(s, 1);
  // The keyboard is the only ticked exit here, so the click has no effect.
  panel.Click(cbExitKeyboard);
  EXPECT_TRUE(panel.Checked(cbExitKeyboard));

  panel.Click(cbExitEscape);  // now two ticked: either may go
  panel.Click(cbExitKeyboard);
  EXPECT_FALSE(panel.Checked(cbExitKeyboard));
  EXPECT_TRUE(panel.Checked(cbExitEscape));
  // Escape became the last ticked box when the keyboard went, so the rule now holds for it. It
  // protects whichever box is left, not a fixed one.
  panel.Click(cbExitEscape);
  EXPECT_TRUE(panel.Checked(cbExitEscape));

  // Other boxes have no such rule.
  panel.Click(cbMute);
  // The second click unticks the box even though it was ticked alone. Under the exit rule it would
  // have stayed ticked.
  panel.Click(cbMute);
  EXPECT_FALSE(panel.Checked(cbMute));
}

// Loading sets the boxes directly, so a stored state with all four exits off is shown and written
// back as it is. The rule that keeps one ticked belongs to Click alone.
TEST(SettingsPanelModel, LoadingStoredExitsSkipsTheClickRule) {
  TSettings s;
  s.ExitMouseMove = s.ExitMouseButton = s.ExitKeyboard = s.ExitESC = false;
  TSettingsPanelModel panel;
  panel.LoadSettings(s, 1);
  for (TPanelCheckBox box : kExitBoxes) EXPECT_FALSE(panel.Checked(box));
  TSettings written = panel.WrittenSettings();
  EXPECT_FALSE(written.ExitMouseMove || written.ExitMouseButton || written.ExitKeyboard ||
               written.ExitESC);
}

TEST(SettingsPanelModel, CheckBoxesAndPlaylistChoiceRoundTrip) {
  TSettings s;
  s.DesktopStart = true;
  s.Loop = false;
  s.Mute = true;
  s.ShuffleMelody = true;
  s.PlayOneRandom = true;
  s.ExitMouseMove = false;
  s.ExitESC = true;
  s.UseCustomPlaylist = true;
  s.DisableTwoMonitors = true;
  s.Stretch = 4;
  s.DisplayOrder = 2;
  s.Seconds = 17;
  s.EffectSpeed = 7;
  s.Effect = "\x01\x02\x03";
  TSettingsPanelModel panel;
  panel.LoadSettings(s, 2);
  // The whole structure can be equal only because each loaded value is one the panel can show: 17
  // seconds, speed 7, order 2, stretch code 4 and effects already in list order. A value such as
  // 90 seconds would come back changed.
  EXPECT_EQ(panel.WrittenSettings(), s);
  EXPECT_TRUE(panel.PlayMyOwn());
  panel.SetPlayMyOwn(false);
  EXPECT_FALSE(panel.WrittenSettings().UseCustomPlaylist);
}

TEST(SettingsPanelModel, DualMonitorGroupNeedsASecondMonitor) {
  const std::pair<int32_t, bool> cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (auto [monitors, visible] : cases) {
    TSettingsPanelModel panel;
    // The second argument is the number of monitors. It decides only whether the group is visible;
    // 0 counts like 1.
    panel.LoadSettings(TSettings{}, monitors);
    EXPECT_EQ(panel.DualMonitorVisible(), visible) << monitors;
  }
}

TEST(SettingsPanelModel, ReadShowAndWriteThroughAStore) {
  TMemorySettingsStore store;
  auto key = store.OpenKey(SettingsKeyPath("S"), true);
  // Only two values are stored, and ReadSettings takes the others from the TSettings passed to it.
  key->WriteInteger("Seconds", 90);
  key->WriteInteger("Stretch", 3);
  TSettings read = ReadSettings(store, "S", TSettings{});
  EXPECT_EQ(read.Seconds, 90);  // the slideshow uses it as stored

  TSettingsPanelModel panel;
  panel.LoadSettings(read, 1);
  // The stored 3 means an unchanged size at a random position. After this click the position no
  // longer counts, so 1 is written.
  panel.Click(rbSizeStretch);
  WriteSettings(store, "S", panel.WrittenSettings());
  // The limit is applied by the panel, not by reading or writing: ReadSettings returned 90, the
  // panel held 60, and 60 was stored. The handle opened before the write sees the new values.
  EXPECT_EQ(key->ReadInteger("Seconds"), 60);
  EXPECT_EQ(key->ReadInteger("Stretch"), 1);
  // Writing stores each setting, not just the two that were there, and so fills the key to 16
  // values.
  EXPECT_EQ(key->ValueNames().size(), 16u);
}

}  // namespace
}  // namespace saver
