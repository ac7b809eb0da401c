/*
 * Collects numbered values from the settings store, stopping at the first gap: with item0, item1
 * and item3 stored, two entries come back.
 */
#include "sound/own_playlist.h"

#include "settings/settings.h"

namespace saver {

std::vector<std::string> LoadCustomPlayListNoWindow(TSettingsStore& store, std::string_view saverName) {
  std::vector<std::string> list;
  std::unique_ptr<TSettingsKey> key;
  try {
    key = store.OpenKey(PlaylistKeyPath(saverName), true);
  } catch (const ESettingsStoreError&) {
    return list;
  }
  if (!key) return list;
  for (size_t n = 0;; ++n) {
    const std::string name = "item" + std::to_string(n);
    if (!key->ValueExists(name)) break;
    // Added before the type is checked, so that positions in the list keep matching the item
    // numbers.
    list.emplace_back();
    // A value of another type reads as empty: a missing file.
    if (key->ValueType(name) == TSettingsValueType::Text) list.back() = key->ReadString(name);
  }
  return list;
}

}  // namespace saver
