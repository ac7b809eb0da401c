#pragma once
// The registry semantics of platform/settings_store.h as a plain value: keys with their values,
// case-insensitive names, ancestors created with their subkeys. Every store that keeps its data
// itself (in memory, in a file) holds one, so the stores cannot drift apart.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings_store.h"

namespace saver {

// The whole content of a store as a value: the registry semantics above, shared by the stores
// that keep their data in memory or in a file so they cannot drift apart.
class TSettingsTree {
 public:
  struct TKey {
    std::string Path;  // canonical, as first created
    std::vector<std::pair<std::string, TSettingsValue>> Values;
  };

  TSettingsTree() { FKeys.emplace(std::string(), TKey{}); }

  bool KeyExists(std::string_view path) const { return Find(path) != nullptr; }

  // Returns true when the key did not exist before.
  bool CreateKey(std::string_view path) {
    bool created = false;
    std::string folded;
    const TKey* parent = &FKeys.at(std::string());
    for (const std::string& segment : SplitSettingsPath(path)) {
      if (!folded.empty()) folded += '\\';
      folded += SettingsFoldName(segment);
      auto it = FKeys.find(folded);
      if (it == FKeys.end()) {
        std::string spelled = parent->Path.empty() ? segment : parent->Path + '\\' + segment;
        it = FKeys.emplace(folded, TKey{std::move(spelled), {}}).first;
        created = true;
      }
      parent = &it->second;
    }
    return created;
  }

  // Deletes the key and its subkeys; the root cannot be deleted. Returns true when it existed.
  bool DeleteKey(std::string_view path) {
    std::string folded = FoldedPath(path);
    if (folded.empty() || FKeys.erase(folded) == 0) return false;
    std::string prefix = folded + '\\';
    for (auto it = FKeys.lower_bound(prefix);
         it != FKeys.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
      it = FKeys.erase(it);
    }
    return true;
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
    TKey& key = *FindMutable(path);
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
    TKey* key = FindMutable(path);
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

  // Every key, each parent before its subkeys; the root first.
  std::vector<const TKey*> Keys() const {
    std::vector<const TKey*> keys;
    for (const auto& entry : FKeys) keys.push_back(&entry.second);
    return keys;
  }

  friend bool operator==(const TSettingsTree& a, const TSettingsTree& b) {
    if (a.FKeys.size() != b.FKeys.size()) return false;
    return std::equal(a.FKeys.begin(), a.FKeys.end(), b.FKeys.begin(), [](auto& x, auto& y) {
      return x.first == y.first && x.second.Path == y.second.Path &&
             x.second.Values == y.second.Values;
    });
  }

 private:
  // Orders folded paths so that a key comes right before its subkeys: the separator sorts
  // before every other byte.
  struct TPathLess {
    bool operator()(const std::string& a, const std::string& b) const {
      auto rank = [](char c) { return c == '\\' ? -1 : int(static_cast<unsigned char>(c)); };
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [&](char x, char y) { return rank(x) < rank(y); });
    }
  };

  static std::string FoldedPath(std::string_view path) {
    return SettingsFoldName(NormalizeSettingsPath(path));
  }
  const TKey* Find(std::string_view path) const {
    auto it = FKeys.find(FoldedPath(path));
    return it == FKeys.end() ? nullptr : &it->second;
  }
  TKey* FindMutable(std::string_view path) {
    auto it = FKeys.find(FoldedPath(path));
    return it == FKeys.end() ? nullptr : &it->second;
  }

  std::map<std::string, TKey, TPathLess> FKeys;  // by folded canonical path
};

}  // namespace saver
