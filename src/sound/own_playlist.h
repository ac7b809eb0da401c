#pragma once
// The user's own playlist in the settings store: "item0", "item1", ... under the saver's
// "PlayList" key, in order, up to the first index that has no value. An empty value is an entry
// (a missing file for the player).
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace saver {

// Reads the list, creating its key when missing; empty when the key cannot be opened.
std::vector<std::string> LoadCustomPlayListNoWindow(TSettingsStore& store, std::string_view saverName);

}  // namespace saver
