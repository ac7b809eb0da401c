// The configuration panel's table of controls and what the views read from it: a table that holds
// together (every setting bound once, every control inside its group and page, radio groups in
// one piece), the places the package changes, what it leaves out, hides and disables, labels that
// fit their texts, the lines a packing view makes, and every control's binding working the model.
#include "settings/config_panel_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace saver {
namespace {

using enum TPanelControlKind;

// A name missing from the table fails through EXPECT_TRUE, which lets the test go on, and
// value_or(0) then supplies row 0 instead of reading an empty optional. Later checks in that test
// look at row 0, so read the "no control" message first and treat what follows it as a
// consequence.
size_t Row(const char* name) {
  const std::optional<size_t> row = PanelControlIndex(name);
  EXPECT_TRUE(row) << "no control " << name;
  return row.value_or(0);
}
// The reference points at the element in the table, not into the temporary span, so callers may
// hold it across further calls.
const TPanelControl& Named(const char* name) { return PanelControls()[Row(name)]; }

// Edges count as inside: a control may touch its holder's border, and a rectangle is inside
// itself. Both arguments must share one origin, as nothing is converted here.
bool Inside(const TPanelRect& inner, const TPanelRect& outer) {
  return inner.X >= outer.X && inner.Y >= outer.Y && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// The generous package that other tests compare against: a banner, a web page, own playlists,
// several melodies and two monitors. Facts not set here keep their defaults, so no banner address
// is given.
TConfigPanelLayout FullLayout() {
  TConfigPanelFacts facts;
  facts.HasBanner = true;
  facts.HasWebPage = true;
  facts.AllowOwnPlaylist = true;
  facts.MusicCount = 3;
  facts.MonitorCount = 2;
  return ConfigPanelLayout(facts);
}

TEST(PanelControls, EverySettingIsBoundOnceAndEveryControlSitsInItsGroupAndPage) {
  const std::span<const TPanelControl> controls = PanelControls();
  std::set<std::string> names;
  // Keyed by value and item together, since check boxes and radio buttons share one value and
  // differ in the item. Looking up a missing key with [] yields 0, so the later comparisons with 1
  // catch a forgotten binding as well as a doubled one.
  std::map<std::pair<TPanelValue, int32_t>, int> bindings;
  std::map<TPanelEvent, int> events;
  for (size_t row = 0; row < controls.size(); ++row) {
    const TPanelControl& c = controls[row];
    SCOPED_TRACE(c.Name);
    // insert reports false in second when the name is already in the set. Names must be unique
    // because the tests find rows by name.
    EXPECT_TRUE(names.insert(c.Name).second) << "two controls of one name";
    if (c.Binding.Value != TPanelValue::None) ++bindings[{c.Binding.Value, c.Binding.Item}];
    if (c.Event != TPanelEvent::None) ++events[c.Event];
    // Captions go with the kinds that show one.
    const bool captioned = c.Kind == Page || c.Kind == Group || c.Kind == Label || c.Kind == CheckBox ||
                           c.Kind == RadioButton || c.Kind == Button;
    // Checked in both directions: a button without a caption fails, and so does a track bar that
    // has one.
    EXPECT_EQ(c.Caption != nullptr, captioned);
    // A control on a page is inside its group, a group inside its page.
    if (c.Page && c.Kind != Page) {
      // Page rows carry a Page of their own, so the test on the kind keeps them out of this
      // branch. The ASSERT has to stop the test here, because the next step dereferences the
      // parent.
      const std::optional<size_t> parent = PanelParentOf(row);
      ASSERT_TRUE(parent);
      const TPanelControl& holder = controls[*parent];
      EXPECT_EQ(holder.Page, c.Page);
      // This allows exactly two levels below a page: groups sit directly on it, everything else
      // sits in a group. A label placed straight on a page, or a group within a group, fails here.
      EXPECT_EQ(holder.Kind, c.Kind == Group ? Page : Group) << "in " << holder.Name;
      EXPECT_TRUE(Inside(c.Rect, holder.Rect)) << "outside " << holder.Name;
    }
    // Controls outside the pages have no holder to compare with, so the designed panel size bounds
    // them, before any banner or playlist adjustment.
    if (!c.Page) {
      EXPECT_TRUE(Inside(c.Rect, TPanelRect{0, 0, kDesignedPanelWidth, kDesignedPanelHeight}));
    }
  }
  // Items are numbered from 0 without gaps, so a new check box needs both a raised count and a row
  // bound to the new number.
  for (int box = 0; box < kPanelCheckBoxCount; ++box)
    EXPECT_EQ((bindings[{TPanelValue::CheckBox, box}]), 1) << "check box " << box;
  for (int button = 0; button < 3; ++button) EXPECT_EQ((bindings[{TPanelValue::OrderButton, button}]), 1);
  for (int button = 0; button < 4; ++button) EXPECT_EQ((bindings[{TPanelValue::SizeButton, button}]), 1);
  for (int button = 0; button < 2; ++button) EXPECT_EQ((bindings[{TPanelValue::PositionButton, button}]), 1);
  for (int button = 0; button < 2; ++button) EXPECT_EQ((bindings[{TPanelValue::PlaylistButton, button}]), 1);
  // Values that stand for a single control are bound with item 0.
  for (TPanelValue value : {TPanelValue::Seconds, TPanelValue::EffectSpeed, TPanelValue::Effects,
                            TPanelValue::SelectAll, TPanelValue::SelectNone})
    EXPECT_EQ((bindings[{value, 0}]), 1);
  for (TPanelEvent event : {TPanelEvent::BannerClick, TPanelEvent::AboutClick, TPanelEvent::WebsiteClick,
                            TPanelEvent::PlaylistEditorClick, TPanelEvent::CloseClick, TPanelEvent::EffectsClick})
    EXPECT_EQ(events[event], 1);
}

TEST(PanelControls, PagesComeInTheirOrderAndEachRadioGroupIsOnePieceOfOneGroupBox) {
  // The children come back in table order, and that order must match the numbering of TPanelPage,
  // because the loop below converts the position into the enumerator.
  const std::vector<size_t> pages = PanelChildrenOf(PanelControlIndex("PageControl"));
  ASSERT_EQ(pages.size(), size_t(kPanelPageCount));
  for (int page = 0; page < kPanelPageCount; ++page) {
    EXPECT_EQ(PanelControls()[pages[size_t(page)]].Kind, Page);
    EXPECT_EQ(PanelControls()[pages[size_t(page)]].Page, TPanelPage(page));
  }
  // The rows of a radio group follow each other in one group box.
  const std::span<const TPanelControl> controls = PanelControls();
  // Radio buttons that share a binding value form one group, whatever box they stand in. Rows are
  // pushed in ascending order, which the gap check below relies on.
  std::map<TPanelValue, std::vector<size_t>> radios;
  for (size_t row = 0; row < controls.size(); ++row)
    if (controls[row].Kind == RadioButton) radios[controls[row].Binding.Value].push_back(row);
  EXPECT_EQ(radios.size(), 4u);
  for (const auto& [value, rows] : radios) {
    // Equal only when no row is missing between the first and the last: rows 10, 11, 12 give 12 -
    // 10 + 1 = 3 for three buttons, while 10, 11, 13 would give 4. Neighbouring rows could still
    // lie in two boxes, hence the comparison of parents.
    EXPECT_EQ(rows.back() - rows.front() + 1, rows.size()) << controls[rows.front()].Name;
    for (size_t row : rows) EXPECT_EQ(PanelParentOf(row), PanelParentOf(rows.front())) << controls[row].Name;
  }
  EXPECT_EQ(PanelChildrenOf(PanelControlIndex("gbOrder")),
            (std::vector<size_t>{Row("rbSequential"), Row("rbRandom"), Row("rbMixed")}));
}

TEST(PanelControls, ThePackageMovesThePagesUnderTheBannerAndTheBoxesWithThePlaylistGroupsBottom) {
  struct TCase {
    bool Banner;
    bool AllowOwn;
    int32_t Music;
    // The pages start at 7, or at 69 + 7 = 76 below a banner. The client height is 381 - 15 = 366
    // with the banner and 381 - 69 - 15 = 297 without it. The playlist group is 159 high with own
    // playlists allowed, 95 without them, and 111 when there is also just one melody.
    int32_t PagesTop, PlaylistHeight, ClientHeight;
  } const cases[] = {
      {true, true, 3, 69 + 7, 159, 381 - 15},
      {false, true, 3, 7, 159, 381 - 69 - 15},
      {false, false, 3, 7, 95, 381 - 69 - 15},
      {true, false, 1, 69 + 7, 111, 381 - 15},
  };
  const TPanelRect designedGroup = Named("gbPlaylist").Rect;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Banner) + " " + std::to_string(c.AllowOwn) + " " + std::to_string(c.Music));
    TConfigPanelFacts facts;
    facts.HasBanner = c.Banner;
    facts.AllowOwnPlaylist = c.AllowOwn;
    facts.MusicCount = c.Music;
    const TConfigPanelLayout layout = ConfigPanelLayout(facts);
    // The rectangles are indexed by the row of the control table, so Row() finds the adjusted
    // place and Named() the designed one.
    const std::vector<TPanelRect> rects = PanelControlRects(layout);
    EXPECT_EQ(rects[Row("PageControl")].Y, c.PagesTop);
    // Close must move with the pages: the difference stays 256 in all four cases, with or without
    // a banner.
    EXPECT_EQ(rects[Row("btnClose")].Y - rects[Row("PageControl")].Y, 263 - 7);
    // The banner's rectangle stays as designed even in the cases without a banner. Whether the
    // control exists at all is answered by PanelControlMade, not by its rectangle.
    EXPECT_EQ(rects[Row("PanelWebBanner")], Named("PanelWebBanner").Rect);
    EXPECT_EQ(PanelClientRect(layout), (TPanelRect{0, 0, 513, c.ClientHeight}));
    const TPanelRect group = rects[Row("gbPlaylist")];
    EXPECT_EQ(group.Height, c.PlaylistHeight);
    EXPECT_EQ(group.Y, designedGroup.Y);
    // The three boxes keep their distance from the group's bottom; the rows above stay.
    for (const char* box : {"cbLoop", "cbShuffle", "cbPlayOneRandom"}) {
      // Measured from the bottom because the group shrinks from there: between heights 159 and 95
      // its bottom edge rises by 64, and the boxes must rise by the same 64 while the top of the
      // group stays put.
      EXPECT_EQ(group.Bottom() - rects[Row(box)].Y, designedGroup.Bottom() - Named(box).Rect.Y) << box;
      EXPECT_TRUE(Inside(rects[Row(box)], group)) << box;
    }
    EXPECT_EQ(rects[Row("rbPlayMyOwn")], Named("rbPlayMyOwn").Rect);
    // Rows on a page do not move with the banner.
    EXPECT_EQ(rects[Row("cbMute")], Named("cbMute").Rect);
  }
}

// Made and shown are separate answers. The website button without a web page is made but not
// shown, while the controls of a hidden page are not made at all. No row of the table expects a
// control that is shown without being made.
TEST(PanelControls, WhatThePackageLeavesOutHidesAndDisables) {
  TSettingsPanelModel model;
  const TConfigPanelLayout full = FullLayout();
  // Apart from the hidden sound page these are the default facts, so the expectations for the bare
  // package also pin down those defaults.
  TConfigPanelFacts bareFacts;
  bareFacts.HiddenPages[size_t(TPanelPage::tsSound)] = true;
  const TConfigPanelLayout bare = ConfigPanelLayout(bareFacts);
  struct TCase {
    const char* Name;
    bool FullMade, FullShown, BareMade, BareShown;
  } const cases[] = {
      {"PanelWebBanner", true, true, false, false},
      {"Link", false, false, false, false},
      {"btnWebsite", true, true, true, false},
      {"gbDualMonitor", true, true, true, false},
      {"cbDisableDualMonitor", true, true, true, false},
      {"tsSound", true, true, false, false},
      {"cbMute", true, true, false, false},
      {"rbPlayMyOwn", true, true, false, false},
      {"btnClose", true, true, true, true},
      {"cbExitEscape", true, true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PanelControlMade(Named(c.Name), full), c.FullMade);
    EXPECT_EQ(PanelControlShown(Named(c.Name), full), c.FullShown);
    EXPECT_EQ(PanelControlMade(Named(c.Name), bare), c.BareMade);
    EXPECT_EQ(PanelControlShown(Named(c.Name), bare), c.BareShown);
  }
  // A single melody without own playlists leaves nothing to choose and nothing to shuffle. Looping
  // still makes sense for one melody, so that box stays.
  TConfigPanelFacts oneMelody;
  oneMelody.MusicCount = 1;
  const TConfigPanelLayout one = ConfigPanelLayout(oneMelody);
  for (const char* name : {"rbPlayBuiltIn", "rbPlayMyOwn", "btnPlaylistEditor", "cbShuffle", "cbPlayOneRandom"})
    EXPECT_FALSE(PanelControlShown(Named(name), one)) << name;
  EXPECT_TRUE(PanelControlShown(Named("cbLoop"), one));

  // The built-in playlist cannot be chosen without built-in music; the position group follows
  // the size chosen in the model.
  TConfigPanelFacts noMusic;
  // With own playlists allowed and no music the choice is still offered, but its built-in half is
  // disabled.
  noMusic.AllowOwnPlaylist = true;
  EXPECT_FALSE(PanelControlEnabled(Named("rbPlayBuiltIn"), ConfigPanelLayout(noMusic), model));
  EXPECT_TRUE(PanelControlEnabled(Named("rbPlayBuiltIn"), full, model));
  for (const char* name : {"gbPosition", "rbPosCenter", "rbPosRandom"}) {
    // Both states are tried for each name, so an answer that ignores the model fails one of the
    // two checks. The loop ends on rbSizeNone, which is the state the check after it sees.
    model.Click(TSizeButton::rbSizeResize);
    EXPECT_FALSE(PanelControlEnabled(Named(name), full, model)) << name;
    model.Click(TSizeButton::rbSizeNone);
    EXPECT_TRUE(PanelControlEnabled(Named(name), full, model)) << name;
  }
  EXPECT_TRUE(PanelControlEnabled(Named("rbSizeStretch"), full, model));
}

TEST(PanelControls, LabelsFitTheirTextAndTheControlsOnTheirLineMakeRoom) {
  std::vector<TPanelRect> rects = PanelControlRects(FullLayout());
  const std::vector<TPanelRect> designed = rects;
  // These three labels are the ones whose text may be measured: the callback uses at(), which
  // throws for another row, so a further label being fitted makes the test fail until its width is
  // added here.
  const std::map<size_t, int32_t> widths{{Row("Label12"), 150}, {Row("Label16"), 30}, {Row("Label26"), 70}};
  FitPanelLabels(rects, [&](size_t row) { return widths.at(row); });

  // "Display each image for" grew by 34: the field and "seconds" keep their distance, and
  // "seconds" still ends inside its group.
  const int32_t grown = 150 - designed[Row("Label12")].Width;
  EXPECT_EQ(rects[Row("Label12")], (TPanelRect{20, 27, 150, 13}));
  EXPECT_EQ(rects[Row("edSeconds")].X, designed[Row("edSeconds")].X + grown);
  EXPECT_EQ(rects[Row("edSeconds")].Width, designed[Row("edSeconds")].Width);
  EXPECT_EQ(rects[Row("Label13")].X, designed[Row("Label13")].X + grown);
  // The left edge moved right while the right edge stayed, so "seconds" gives up as much width as
  // the first label gained.
  EXPECT_EQ(rects[Row("Label13")].Right(), designed[Row("Label13")].Right());
  // "Smooth" narrower: the bar starts earlier and keeps its right end; "Fast" wider, to the left:
  // the bar ends earlier.
  const TPanelRect bar = rects[Row("tbEffectSpeed")], before = designed[Row("tbEffectSpeed")];
  EXPECT_EQ(rects[Row("Label16")].Width, 30);
  EXPECT_EQ(bar.X, before.X - 10);
  EXPECT_EQ(rects[Row("Label26")].Right(), designed[Row("Label26")].Right());
  EXPECT_EQ(rects[Row("Label26")].Width, 70);
  // The gap between the bar and "Fast" is kept. As the label grows leftwards from a fixed right
  // end, the bar's end has to retreat by the same amount.
  EXPECT_EQ(rects[Row("Label26")].X - bar.Right(), designed[Row("Label26")].X - before.Right());
  // Nothing else moves.
  for (size_t row = 0; row < rects.size(); ++row) {
    const std::string name = PanelControls()[row].Name;
    if (name == "Label12" || name == "edSeconds" || name == "Label13" || name == "Label16" ||
        name == "tbEffectSpeed" || name == "Label26")
      continue;
    EXPECT_EQ(rects[row], designed[row]) << name;
  }
}

TEST(PanelControls, APackingViewGetsLinesOfColumns) {
  const std::vector<TPanelRect> rects = PanelControlRects(FullLayout());
  const auto rowsOf = [](const TPanelColumn& column) { return column.Rows; };

  // The panel: the banner, then the pages beside the buttons, Close at the bottom.
  std::vector<size_t> top;
  // PanelChildrenOf goes by the table and knows nothing of the package, so controls that are not
  // made have to be dropped before packing, or they would take up room in a line.
  for (size_t row : PanelChildrenOf(std::nullopt))
    if (PanelControlMade(PanelControls()[row], FullLayout())) top.push_back(row);
  const std::vector<TPanelLine> panel = PanelLines(top, rects);
  // Sizes are asserted before the elements are read, since a wrong count would otherwise lead to
  // reading past the end of the vector.
  ASSERT_EQ(panel.size(), 2u);
  ASSERT_EQ(panel[0].size(), 1u);
  EXPECT_EQ(rowsOf(panel[0][0]), std::vector<size_t>{Row("PanelWebBanner")});
  ASSERT_EQ(panel[1].size(), 2u);
  EXPECT_EQ(rowsOf(panel[1][0]), std::vector<size_t>{Row("PageControl")});
  EXPECT_TRUE(panel[1][0].Stretches);
  EXPECT_EQ(rowsOf(panel[1][1]), (std::vector<size_t>{Row("btnAbout"), Row("btnWebsite"), Row("btnClose")}));
  EXPECT_FALSE(panel[1][1].Stretches);
  // LastAtBottom concerns the last row of a column: Close goes to the bottom while About and
  // Website stay at the top.
  EXPECT_TRUE(panel[1][1].LastAtBottom);

  // The effect selection: the list over its filter, and beside them the buttons over the preview.
  const std::vector<TPanelLine> selection = PanelLines(PanelChildrenOf(Row("GroupBox9")), rects);
  ASSERT_EQ(selection.size(), 1u);
  ASSERT_EQ(selection[0].size(), 2u);
  EXPECT_EQ(rowsOf(selection[0][0]), (std::vector<size_t>{Row("lbEffects"), Row("cbOnlyTicked")}));
  EXPECT_TRUE(selection[0][0].Stretches);
  EXPECT_TRUE(selection[0][0].LastAtBottom);
  EXPECT_EQ(rowsOf(selection[0][1]),
            (std::vector<size_t>{Row("btnSelectAll"), Row("btnSelectNone"), Row("ImgPreviewTrans")}));
  EXPECT_TRUE(selection[0][1].LastAtBottom);

  // One line each for rows apart; the own playlist beside its editor's button; "Smooth", the bar
  // (stretching) and "Fast" on one line.
  const std::vector<TPanelLine> playlist = PanelLines(PanelChildrenOf(Row("gbPlaylist")), rects);
  // The built-in choice, the own playlist with its button, and the three boxes make 1 + 1 + 3 = 5
  // lines.
  ASSERT_EQ(playlist.size(), 5u);
  ASSERT_EQ(playlist[1].size(), 2u);
  EXPECT_EQ(rowsOf(playlist[1][0]), std::vector<size_t>{Row("rbPlayMyOwn")});
  EXPECT_EQ(rowsOf(playlist[1][1]), std::vector<size_t>{Row("btnPlaylistEditor")});
  EXPECT_FALSE(playlist[1][1].LastAtBottom);
  const std::vector<TPanelLine> speed = PanelLines(PanelChildrenOf(Row("GroupBox6")), rects);
  ASSERT_EQ(speed.size(), 1u);
  ASSERT_EQ(speed[0].size(), 3u);
  EXPECT_FALSE(speed[0][0].Stretches);
  EXPECT_TRUE(speed[0][1].Stretches);
  EXPECT_EQ(PanelLines(PanelChildrenOf(Row("tsGeneral")), rects).size(), 3u);
}

TEST(PanelControls, EveryBoundControlWorksTheModelByItsBinding) {
  // One model serves the whole walk, so the clicks add up. The radio buttons are clicked in table
  // order, which leaves the last of each group selected for the checks on the written settings.
  TSettingsPanelModel model;
  const std::span<const TPanelControl> controls = PanelControls();
  for (size_t row = 0; row < controls.size(); ++row) {
    const TPanelControl& c = controls[row];
    SCOPED_TRACE(c.Name);
    if (c.Kind == RadioButton) {
      // A click selects it, and none other of its group is selected.
      EXPECT_TRUE(model.Click(c.Binding));
      EXPECT_TRUE(model.IsOn(c.Binding));
      for (const TPanelControl& other : controls) {
        if (other.Kind == RadioButton && other.Binding.Value == c.Binding.Value && other.Binding != c.Binding) {
          EXPECT_FALSE(model.IsOn(other.Binding)) << other.Name;
        }
      }
    } else if (c.Kind == CheckBox) {
      // The starting state is read rather than assumed, and the second click restores it, so check
      // boxes leave the model as they found it.
      const bool before = model.IsOn(c.Binding);
      EXPECT_TRUE(model.Click(c.Binding));
      EXPECT_NE(model.IsOn(c.Binding), before);
      EXPECT_TRUE(model.Click(c.Binding));
      EXPECT_EQ(model.IsOn(c.Binding), before);
    } else if (c.Kind == SpinEdit || c.Kind == TrackBar) {
      const auto [low, high] = TSettingsPanelModel::Range(c.Binding);
      EXPECT_LT(low, high);
      // A value beyond the range is clamped, not refused: high + 5 reads back as high. Setting low
      // afterwards also decides which numbers are written at the end.
      model.SetValue(c.Binding, high + 5);
      EXPECT_EQ(model.Value(c.Binding), high);
      model.SetValue(c.Binding, low);
      EXPECT_EQ(model.Value(c.Binding), low);
    } else if (c.Binding.Value == TPanelValue::None) {
      // An unbound control has nothing to work, and Click reports that by returning false.
      EXPECT_FALSE(model.Click(c.Binding));
    }
  }
  // What the radio clicks left, as closing the panel writes it.
  const TSettings written = model.WrittenSettings();
  // The order buttons stand as sequential, random, mixed, so the last one clicked has item 2.
  EXPECT_EQ(written.DisplayOrder, 2);
  EXPECT_EQ(written.Stretch, 2 + 1);
  EXPECT_TRUE(written.UseCustomPlaylist);
  EXPECT_EQ(written.Seconds, 1);
  EXPECT_EQ(written.EffectSpeed, 1);
  // The selection buttons.
  model.Click(Named("btnSelectAll").Binding);
  // The string holds one character per ticked effect, so its length tells that all are selected.
  EXPECT_EQ(EffectsToString(model.Effects()).size(), size_t(kEffectCount));
  model.Click(Named("btnSelectNone").Binding);
  EXPECT_EQ(EffectsToString(model.Effects()), "");
}

TEST(PanelControls, CaptionsAreTranslatedWithTheirSuffixes) {
  TTranslations translations;
  // The table does hold a line for "Dual Monitor Support", yet that group keeps its source text
  // below, which shows that some captions are exempt from translation. The dots after "Netz" are
  // added to the translated text, so the table lists "Website" without them. A control without a
  // caption gives an empty string.
  translations.LoadTranslations("Screen Saver\nWebsite=Netz\nDual Monitor Support=Zwei\n", kTranslationSection);
  EXPECT_EQ(PanelCaption(Named("btnWebsite"), translations), "Netz...");
  EXPECT_EQ(PanelCaption(Named("gbDualMonitor"), translations), "Dual Monitor Support");
  EXPECT_EQ(PanelCaption(Named("lbEffects"), translations), "");
}

}  // namespace
}  // namespace saver
