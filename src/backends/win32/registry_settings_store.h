#pragma once
// The settings store of the Windows back end: the registry under the current user's root, with
// values of type REG_DWORD and REG_SZ. Key and value names are the package's Windows-1252, texts
// are UTF-8 (the paths of the user's playlist among them); both are kept in the registry as the
// Unicode text they stand for, so other tools read them correctly.
//
// Implements:
//  [x] every operation of TSettingsStore on HKEY_CURRENT_USER (or a key below it, for tests)
//  [x] REG_SZ texts of any UTF-8, NUL included (the stored size, not the first NUL, ends them);
//      a malformed sequence is kept as U+FFFD
//  [x] values of other types (written by other programs) read as absent
//  [x] value names listed in the registry's own order (Windows keeps the order of creation, Wine
//      sorts them); no part of the saver depends on that order
//  [x] updates: the registry publishes each write at once; an update holds a lock that every
//      program using the store shares, so a value read, changed and written back in one update
//      is never overwritten by another program's update in between
#include <string>

#include "platform/settings_store.h"

namespace saver {

class TRegistrySettingsStore : public TSettingsStore {
 public:
  // Every path is taken below `root` (a key path of the current user's hive; empty: the hive).
  explicit TRegistrySettingsStore(std::string root = {});

  bool KeyExists(std::string_view path) override;
  bool DeleteKey(std::string_view path) override;
  std::optional<TSettingsValue> ReadValue(std::string_view path, std::string_view name) override;
  void WriteValue(std::string_view path, std::string_view name, const TSettingsValue& value) override;
  bool DeleteValue(std::string_view path, std::string_view name) override;
  std::vector<std::string> ValueNames(std::string_view path) override;
  ~TRegistrySettingsStore() override;
  void BeginUpdate() override;
  void EndUpdate() override;

 protected:
  bool CreateKey(std::string_view path) override;

 private:
  std::wstring FullPath(std::string_view path) const;
  std::string FRoot;
  int FUpdates = 0;
  void* FLock = nullptr;  // the shared update lock (a named mutex), held by the outermost update
};

}  // namespace saver
