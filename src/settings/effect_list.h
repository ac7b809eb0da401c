#pragma once
// The effect selection: the "Effect" text (one character per selected transition, its code the
// transition's number) against the panel's check list of the 120 transitions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transitions/effect_table.h"

namespace saver {

// A check list: rows with a tick box each, and the selected row (-1: none).
class TCheckListModel {
 public:
  explicit TCheckListModel(int32_t count = kEffectCount);

  int32_t Count() const { return int32_t(FChecked.size()); }
  // index is 0-based, as the control's rows.
  bool Checked(int32_t index) const { return FChecked.at(size_t(index)); }
  void SetChecked(int32_t index, bool checked);
  void SetAllChecked(bool checked);

  int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int32_t index);

  // The rows the list shows, in row order: every row, or while only the ticked ones show, every
  // ticked row and those unticked since that began (they stay, so that a slip can be undone).
  const std::vector<int32_t>& ShownRows() const { return FShown; }
  bool OnlyChecked() const { return FOnlyChecked; }
  void SetOnlyChecked(bool only);

 private:
  std::vector<bool> FChecked;
  int32_t FItemIndex = -1;
  bool FOnlyChecked = false;
  std::vector<int32_t> FShown;
};

// The character of code n for every ticked row at 1-based position n, in row order.
std::string EffectsToString(const TCheckListModel& list);
// Ticks exactly the rows named by the text; codes 0 and above the row count are ignored.
void EffectsFromString(std::string_view text, TCheckListModel& list);

}  // namespace saver
