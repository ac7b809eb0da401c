#pragma once
// The per-user settings store: keys and typed values with the semantics of the registry under
// the current user's root. The core reaches the user's settings and own playlist only through
// this seam; each back end supplies a store (the registry on Windows, one text file on Linux,
// memory on the headless back end).
//
// Semantics every store keeps:
// - A key is named by a path of segments separated by '\'. A leading '\' and empty segments are
//   ignored, so "\Software\Lumivane\X" and "Software\Lumivane\X" name the same key. The root
//   key (empty path) always exists.
// - Key segments and value names compare ASCII-case-insensitively, as the registry does; the
//   spelling of first creation is kept.
// - Creating a key creates its missing ancestors. Deleting a key deletes its subkeys too.
// - A value is REG_DWORD (a 32-bit integer) or REG_SZ (a text of any bytes, NUL included).
//   Writing a value replaces its data and type; a key lists its value names in the order the
//   values were first written.
// - Reading a value as the other type, or a value that does not exist, throws
//   ESettingsTypeError; ValueType tells the type without throwing.
// - A store that cannot be reached behaves like one without the key for OpenKey and KeyExists;
//   other failures to read or write throw ESettingsStoreError.
//
// Threads: one store object is used by one thread at a time. Programs or threads that share the
// same settings each open their own store object; the store keeps their updates apart.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace saver {

// The registry's type codes, so a store can be compared with the registry value by value.
enum class TSettingsValueType : uint32_t {
  None = 0,     // REG_NONE: the value does not exist
  Text = 1,     // REG_SZ
  Integer = 4,  // REG_DWORD
};

struct TSettingsValue {
  TSettingsValueType Type = TSettingsValueType::Integer;
  int32_t Integer = 0;
  std::string Text;

  static TSettingsValue FromInteger(int32_t value) {
    return TSettingsValue{TSettingsValueType::Integer, value, {}};
  }
  static TSettingsValue FromText(std::string_view value) {
    return TSettingsValue{TSettingsValueType::Text, 0, std::string(value)};
  }
  friend bool operator==(const TSettingsValue&, const TSettingsValue&) = default;
};

// The store could not be read or written (a file system error, a store that cannot be parsed
// back after writing, ...).
class ESettingsStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value was read as a type it does not have, or does not exist.
class ESettingsTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline char SettingsFoldChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline std::string SettingsFoldName(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), SettingsFoldChar);
  return folded;
}

inline bool SettingsNamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return SettingsFoldChar(x) == SettingsFoldChar(y); });
}

// The segments of a key path, without empty ones.
inline std::vector<std::string> SplitSettingsPath(std::string_view path) {
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// The canonical spelling of a key path: segments joined by '\', no leading separator.
inline std::string NormalizeSettingsPath(std::string_view path) {
  std::string joined;
  for (const std::string& segment : SplitSettingsPath(path)) {
    if (!joined.empty()) joined += '\\';
    joined += segment;
  }
  return joined;
}

class TSettingsKey;

class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;

  // Opens a key. Without canCreate an absent key gives nullptr; with it the key is created (with
  // its ancestors) when missing. nullptr also when the store cannot be reached or the key cannot
  // be created. The key refers to the store, which must outlive it.
  std::unique_ptr<TSettingsKey> OpenKey(std::string_view path, bool canCreate);

  virtual bool KeyExists(std::string_view path) = 0;
  virtual bool DeleteKey(std::string_view path) = 0;

  // Value access by key path (TSettingsKey is the usual way in).
  virtual std::optional<TSettingsValue> ReadValue(std::string_view path,
                                                  std::string_view name) = 0;
  virtual void WriteValue(std::string_view path, std::string_view name,
                          const TSettingsValue& value) = 0;
  virtual bool DeleteValue(std::string_view path, std::string_view name) = 0;
  virtual std::vector<std::string> ValueNames(std::string_view path) = 0;

  // Groups changes into one update: other programs see all of them or none, and a file store
  // writes its file once. Updates nest; the outermost EndUpdate publishes. EndUpdate always ends
  // the update, also when publishing fails (it then throws ESettingsStoreError). Prefer
  // TSettingsUpdate.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;

  // Groups reads: a store that loads its data for each read loads it once for all the reads
  // between these (what it held at BeginRead). Reads nest; outside them every read sees the
  // store as it is now. Prefer TSettingsRead.
  virtual void BeginRead() {}
  virtual void EndRead() {}

 protected:
  // Returns false when the key cannot be created (the store cannot be reached or written).
  virtual bool CreateKey(std::string_view path) = 0;
};

// An open key: the registry's key handle.
class TSettingsKey {
 public:
  TSettingsKey(TSettingsStore& store, std::string path)
      : FStore(store), FPath(std::move(path)) {}

  const std::string& Path() const { return FPath; }

  bool ValueExists(std::string_view name) const { return FStore.ReadValue(FPath, name).has_value(); }
  TSettingsValueType ValueType(std::string_view name) const {
    auto value = FStore.ReadValue(FPath, name);
    return value ? value->Type : TSettingsValueType::None;
  }

  int32_t ReadInteger(std::string_view name) const {
    return Read(name, TSettingsValueType::Integer).Integer;
  }
  // A REG_DWORD that is not 0.
  bool ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }
  std::string ReadString(std::string_view name) const {
    return Read(name, TSettingsValueType::Text).Text;
  }

  void WriteInteger(std::string_view name, int32_t value) {
    FStore.WriteValue(FPath, name, TSettingsValue::FromInteger(value));
  }
  // Booleans are REG_DWORD 0 or 1.
  void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
  void WriteString(std::string_view name, std::string_view value) {
    FStore.WriteValue(FPath, name, TSettingsValue::FromText(value));
  }

  bool DeleteValue(std::string_view name) { return FStore.DeleteValue(FPath, name); }
  std::vector<std::string> ValueNames() const { return FStore.ValueNames(FPath); }

 private:
  TSettingsValue Read(std::string_view name, TSettingsValueType wanted) const {
    auto value = FStore.ReadValue(FPath, name);
    if (!value) {
      throw ESettingsTypeError("No value \"" + std::string(name) + "\" in key \"" + FPath + "\"");
    }
    if (value->Type != wanted) {
      throw ESettingsTypeError("Value \"" + std::string(name) + "\" in key \"" + FPath +
                               "\" has the wrong type");
    }
    return std::move(*value);
  }

  TSettingsStore& FStore;
  std::string FPath;
};

inline std::unique_ptr<TSettingsKey> TSettingsStore::OpenKey(std::string_view path,
                                                              bool canCreate) {
  std::string canonical = NormalizeSettingsPath(path);
  if (!KeyExists(canonical) && (!canCreate || !CreateKey(canonical))) return nullptr;
  return std::make_unique<TSettingsKey>(*this, std::move(canonical));
}

// Scoped update. Leaving the scope by an exception still publishes what was written before it,
// as the registry keeps the values written before a failure.
// The reads of a scope as one (see TSettingsStore::BeginRead).
class TSettingsRead {
 public:
  explicit TSettingsRead(TSettingsStore& store) : FStore(store) { FStore.BeginRead(); }
  ~TSettingsRead() { FStore.EndRead(); }
  TSettingsRead(const TSettingsRead&) = delete;
  TSettingsRead& operator=(const TSettingsRead&) = delete;

 private:
  TSettingsStore& FStore;
};

class TSettingsUpdate {
 public:
  explicit TSettingsUpdate(TSettingsStore& store) : FStore(store) { FStore.BeginUpdate(); }
  ~TSettingsUpdate() {
    if (FOpen) {
      try {
        FStore.EndUpdate();
      } catch (...) {
        // A destructor cannot report; Commit is the call that reports.
      }
    }
  }
  TSettingsUpdate(const TSettingsUpdate&) = delete;
  TSettingsUpdate& operator=(const TSettingsUpdate&) = delete;

  // Publishes now and reports a failure.
  void Commit() {
    if (!FOpen) return;
    FOpen = false;
    FStore.EndUpdate();
  }

 private:
  TSettingsStore& FStore;
  bool FOpen = true;
};

}  // namespace saver
