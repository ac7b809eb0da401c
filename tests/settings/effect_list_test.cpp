/*
 * Checks the list of transition effects, its conversion to and from the stored string, and the
 * filter that shows ticked rows. A row is stored as one character whose code is the row number
 * plus one, so rows 0 to 119 become codes 1 to 120. The tests tick rows in a TCheckListModel,
 * convert with EffectsToString and EffectsFromString, and compare the ticks as sets. The filter
 * keeps its own set of shown rows, which grows with new ticks and is rebuilt when it is switched
 * on again.
 */
#include "settings/effect_list.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace saver {
namespace {

std::set<int32_t> TickedRows(const TCheckListModel& list) {
  std::set<int32_t> rows;
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.Checked(i)) rows.insert(i);
  }
  return rows;
}

TEST(EffectList, HasOneRowPerTransition) {
  TCheckListModel list;
  EXPECT_EQ(list.Count(), 120);
  EXPECT_TRUE(TickedRows(list).empty());
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(EffectList, ToStringGivesTheCodesOfTickedRowsInOrder) {
  TCheckListModel list;
  // Ticked out of order on purpose: the string must come out ascending, with rows 0, 4, 31 and 119
  // as codes 1, 5, 32 and 120.
  for (int32_t row : {119, 4, 0, 31}) list.SetChecked(row, true);
  EXPECT_EQ(EffectsToString(list), std::string("\x01\x05\x20\x78"));
  list.SetAllChecked(false);
  EXPECT_EQ(EffectsToString(list), "");
}

TEST(EffectList, FromStringTicksExactlyTheNamedRows) {
  struct TCase {
    std::string Text;
    std::set<int32_t> Rows;
  };
  const TCase cases[] = {
      {"", {}},
      {"\x01", {0}},
      {"\x78\x01", {0, 119}},                       // any order
      {"\x05\x05", {4}},                            // twice is once
      {std::string("\x00\x02", 2), {1}},            // code 0 ignored
      {"\x79\x03\x80\xff", {2}},                    // codes above 120 ignored
  };
  // The length given for "\x00\x02" keeps the leading zero from ending the string. Codes such as
  // \x80 and \xff must be ignored even where char is signed and they would read as negative.
  for (const TCase& c : cases) {
    TCheckListModel list;
    list.SetAllChecked(true);  // what was ticked before does not survive
    EffectsFromString(c.Text, list);
    EXPECT_EQ(TickedRows(list), c.Rows);
  }
}

TEST(EffectList, RandomSelectionsRoundTrip) {
  // The fixed seed repeats the same selections in each run, so a failure can be reproduced.
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    TCheckListModel list;
    for (int32_t i = 0; i < list.Count(); ++i) list.SetChecked(i, random() % 3 == 0);
    std::set<int32_t> ticked = TickedRows(list);
    TCheckListModel copy;
    EffectsFromString(EffectsToString(list), copy);
    EXPECT_EQ(TickedRows(copy), ticked);
    EXPECT_EQ(EffectsToString(list).size(), ticked.size());
  }
}

TEST(EffectList, OnlyTheTickedRowsShowAndThoseUntickedSinceStay) {
  // Each case ticks rows 2, 29 and 114, turns the filter on, then changes the ticks.
  struct TCase {
    const char* What;
    void (*Change)(TCheckListModel&);
    std::vector<int32_t> Shown;
  };
  const TCase cases[] = {
      {"nothing", [](TCheckListModel&) {}, {2, 29, 114}},
      {"one unticked stays to be ticked again", [](TCheckListModel& l) { l.SetChecked(29, false); }, {2, 29, 114}},
      {"one ticked joins in its place", [](TCheckListModel& l) { l.SetChecked(50, true); }, {2, 29, 50, 114}},
      {"ticked twice shows once", [](TCheckListModel& l) { l.SetChecked(2, true); }, {2, 29, 114}},
      {"select none keeps the rows", [](TCheckListModel& l) { l.SetAllChecked(false); }, {2, 29, 114}},
      {"a loaded selection adds its rows",
       [](TCheckListModel& l) { EffectsFromString("\x01\x03", l); }, {0, 2, 29, 114}},
  };
  for (const TCase& c : cases) {
    TCheckListModel list;
    for (int32_t row : {114, 2, 29}) list.SetChecked(row, true);
    EXPECT_EQ(list.ShownRows().size(), 120u) << c.What;
    list.SetOnlyChecked(true);
    // Loading "\x01\x03" ticks rows 0 and 2 and unticks 29 and 114, yet these two stay visible
    // because they were shown when the filter was on.
    c.Change(list);
    EXPECT_EQ(list.ShownRows(), c.Shown) << c.What;
    // Showing all of them again, and only the ticked ones once more, drops the unticked.
    list.SetOnlyChecked(false);
    EXPECT_EQ(list.ShownRows().size(), 120u) << c.What;
    list.SetOnlyChecked(true);
    const std::set<int32_t> ticked = TickedRows(list);
    EXPECT_EQ(std::set<int32_t>(list.ShownRows().begin(), list.ShownRows().end()), ticked) << c.What;
  }
  // Select All while only the ticked ones show: all of them are ticked, so all show.
  TCheckListModel list;
  list.SetChecked(7, true);
  list.SetOnlyChecked(true);
  list.SetAllChecked(true);
  EXPECT_EQ(list.ShownRows().size(), 120u);
}

}  // namespace
}  // namespace saver
