#pragma once
// The registry semantics of platform/settings_store.h as a plain value: keys with their values,
// case-insensitive names, ancestors created with their subkeys. Every store that keeps its data
// itself (in memory, in a file) holds one, so the stores cannot drift apart.
//
// Keys form a tree in which each key keeps only its own name: the work and the memory a key path
// costs grow with its length, never with its length times its depth. A path deeper or with longer
// names than the registry allows is refused, as the registry refuses it.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings_store.h"

namespace saver {

// The registry's own limits: a key's name holds at most 255 characters, and keys nest at most
// 512 deep.
inline constexpr size_t kMaxSettingsKeyNameLength = 255;
inline constexpr size_t kMaxSettingsKeyDepth = 512;

class TSettingsTree {
 public:
  struct TKey {
    std::string Name;  // as first created; empty for the root
    std::vector<std::pair<std::string, TSettingsValue>> Values;
    std::map<std::string, TKey> Subkeys;  // by folded name, so listed in that order

    friend bool operator==(const TKey&, const TKey&) = default;
  };

  bool KeyExists(std::string_view path) const { return Find(path) != nullptr; }

  // Returns true when the key did not exist before. Throws ESettingsStoreError for a path the
  // registry would refuse (too deep, or a name too long).
  bool CreateKey(std::string_view path) {
    const std::vector<std::string> segments = SplitSettingsPath(path);
    CheckLimits(segments);
    bool created = false;
    TKey* key = &FRoot;
    for (const std::string& segment : segments) {
      auto [it, fresh] = key->Subkeys.try_emplace(SettingsFoldName(segment));
      if (fresh) {
        it->second.Name = segment;
        created = true;
      }
      key = &it->second;
    }
    return created;
  }

  // Deletes the key and its subkeys; the root cannot be deleted. Returns true when it existed.
  bool DeleteKey(std::string_view path) {
    std::vector<std::string> segments = SplitSettingsPath(path);
    if (segments.empty()) return false;
    const std::string last = SettingsFoldName(segments.back());
    segments.pop_back();
    TKey* parent = FindMutable(segments);
    return parent != nullptr && parent->Subkeys.erase(last) > 0;
  }

  const TSettingsValue* FindValue(std::string_view path, std::string_view name) const {
    const TKey* key = Find(path);
    if (key == nullptr) return nullptr;
    for (const auto& [valueName, value] : key->Values) {
      if (SettingsNamesEqual(valueName, name)) return &value;
    }
    return nullptr;
  }

  // Writes a value, creating its key when missing. Returns true when anything changed.
  bool SetValue(std::string_view path, std::string_view name, const TSettingsValue& value) {
    bool changed = CreateKey(path);
    TKey& key = *FindMutable(SplitSettingsPath(path));
    for (auto& [valueName, stored] : key.Values) {
      if (SettingsNamesEqual(valueName, name)) {
        if (stored == value) return changed;
        stored = value;
        return true;
      }
    }
    key.Values.emplace_back(std::string(name), value);
    return true;
  }

  bool DeleteValue(std::string_view path, std::string_view name) {
    TKey* key = FindMutable(SplitSettingsPath(path));
    if (key == nullptr) return false;
    auto it = std::find_if(key->Values.begin(), key->Values.end(), [&](const auto& entry) {
      return SettingsNamesEqual(entry.first, name);
    });
    if (it == key->Values.end()) return false;
    key->Values.erase(it);
    return true;
  }

  std::vector<std::string> ValueNames(std::string_view path) const {
    std::vector<std::string> names;
    if (const TKey* key = Find(path)) {
      for (const auto& entry : key->Values) names.push_back(entry.first);
    }
    return names;
  }

  // Visits every key, each parent before its subkeys and the root first, with its canonical
  // path (the names as first created, joined by '\'; empty for the root).
  void VisitKeys(const std::function<void(const std::string& path, const TKey& key)>& visit) const {
    std::string path;
    Visit(FRoot, path, visit);
  }

  friend bool operator==(const TSettingsTree&, const TSettingsTree&) = default;

 private:
  static void CheckLimits(const std::vector<std::string>& segments) {
    if (segments.size() > kMaxSettingsKeyDepth)
      throw ESettingsStoreError("the settings key path nests " + std::to_string(segments.size()) +
                                " keys deep, more than " + std::to_string(kMaxSettingsKeyDepth));
    for (const std::string& segment : segments)
      if (segment.size() > kMaxSettingsKeyNameLength)
        throw ESettingsStoreError("the settings key name \"" + segment.substr(0, 40) + "...\" is longer than " +
                                  std::to_string(kMaxSettingsKeyNameLength) + " characters");
  }

  static void Visit(const TKey& key, std::string& path,
                    const std::function<void(const std::string& path, const TKey& key)>& visit) {
    visit(path, key);
    for (const auto& [folded, subkey] : key.Subkeys) {
      const size_t length = path.size();
      if (!path.empty()) path += '\\';
      path += subkey.Name;
      Visit(subkey, path, visit);
      path.resize(length);
    }
  }

  const TKey* Find(std::string_view path) const {
    const TKey* key = &FRoot;
    for (const std::string& segment : SplitSettingsPath(path)) {
      auto it = key->Subkeys.find(SettingsFoldName(segment));
      if (it == key->Subkeys.end()) return nullptr;
      key = &it->second;
    }
    return key;
  }
  TKey* FindMutable(const std::vector<std::string>& segments) {
    TKey* key = &FRoot;
    for (const std::string& segment : segments) {
      auto it = key->Subkeys.find(SettingsFoldName(segment));
      if (it == key->Subkeys.end()) return nullptr;
      key = &it->second;
    }
    return key;
  }

  TKey FRoot;
};

}  // namespace saver
