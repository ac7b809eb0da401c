#include "settings/effect_list.h"

#include <algorithm>

namespace saver {

TCheckListModel::TCheckListModel(int32_t count) : FChecked(size_t(std::max(count, 0)), false) {
  SetOnlyChecked(false);
}

void TCheckListModel::SetOnlyChecked(bool only) {
  FOnlyChecked = only;
  FShown.clear();
  for (int32_t row = 0; row < Count(); ++row)
    if (!only || FChecked[size_t(row)]) FShown.push_back(row);
}

void TCheckListModel::SetChecked(int32_t index, bool checked) {
  FChecked.at(size_t(index)) = checked;
  // A row ticked while only the ticked ones show joins them in its place.
  if (!checked || !FOnlyChecked) return;
  const auto place = std::lower_bound(FShown.begin(), FShown.end(), index);
  if (place == FShown.end() || *place != index) FShown.insert(place, index);
}

void TCheckListModel::SetAllChecked(bool checked) {
  std::fill(FChecked.begin(), FChecked.end(), checked);
  if (checked && FOnlyChecked) SetOnlyChecked(true);
}

void TCheckListModel::SetItemIndex(int32_t index) {
  FItemIndex = (index >= 0 && index < Count()) ? index : -1;
}

std::string EffectsToString(const TCheckListModel& list) {
  std::string text;
  for (int32_t index = 0; index < list.Count(); ++index) {
    // Codes above 255 cannot be stored in one character; the effect list never has that many.
    if (list.Checked(index) && index + 1 <= 255) text += char(index + 1);
  }
  return text;
}

void EffectsFromString(std::string_view text, TCheckListModel& list) {
  list.SetAllChecked(false);
  for (char c : text) {
    int32_t code = static_cast<unsigned char>(c);
    if (code >= 1 && code <= list.Count()) list.SetChecked(code - 1, true);
  }
}

}  // namespace saver
