/*
 * Stores settings below a root path in HKEY_CURRENT_USER, integers as REG_DWORD and text as
 * REG_SZ. Each operation builds its full path with FullPath and opens and closes its own key, so
 * no key handle outlives a call. Paths and names are converted from Windows-1252, text values from
 * UTF-8. BeginUpdate and EndUpdate bracket a group of operations with a named mutex; the reading
 * and writing methods do not take it themselves, so the caller has to place the bracket.
 */
#include "backends/win32/registry_settings_store.h"

#include "backends/win32/windows_api.h"

#include "backends/win32/windows_text.h"

namespace saver {

namespace {

// An open registry key, closed with its scope.
class TKey {
 public:
  TKey() = default;
  ~TKey() {
    if (FKey) RegCloseKey(FKey);
  }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  // Meant for one open per object: a second one would overwrite the first handle without closing
  // it.
  HKEY* Out() { return &FKey; }
  HKEY Get() const { return FKey; }

 private:
  HKEY FKey = nullptr;
};

bool Open(const std::wstring& path, REGSAM access, TKey& key) {
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.Out()) == ERROR_SUCCESS;
}

}  // namespace

TRegistrySettingsStore::TRegistrySettingsStore(std::string root) : FRoot(NormalizeSettingsPath(root)) {
  // The name makes it one mutex for all programs of the session that use it; FALSE leaves it
  // unowned until BeginUpdate.
  FLock = CreateMutexW(nullptr, FALSE, L"Local\\LumivaneSettingsUpdate");
}

TRegistrySettingsStore::~TRegistrySettingsStore() {
  // An update still open is ended here, with one release however deep the nesting, since only the
  // outermost BeginUpdate waited.
  if (FUpdates > 0 && FLock) ReleaseMutex(FLock);
  if (FLock) CloseHandle(FLock);
}

// Updates nest: only the step from 0 to 1 waits for the mutex. A mutex belongs to the thread that
// took it, so the matching EndUpdate must run on the same thread.
void TRegistrySettingsStore::BeginUpdate() {
  // An update left by a program that died is still ours to take (WAIT_ABANDONED).
  if (FUpdates++ == 0 && FLock) WaitForSingleObject(FLock, INFINITE);
}

void TRegistrySettingsStore::EndUpdate() {
  // A surplus call is ignored, so the count cannot go below zero.
  if (FUpdates == 0) return;
  if (--FUpdates == 0 && FLock) ReleaseMutex(FLock);
}

std::wstring TRegistrySettingsStore::FullPath(std::string_view path) const {
  const std::string relative = NormalizeSettingsPath(path);
  if (FRoot.empty()) return WideFrom1252(relative);
  // Root "A" and path "B" give "A\B"; an empty path gives the root itself, without a trailing
  // backslash.
  return WideFrom1252(relative.empty() ? FRoot : FRoot + "\\" + relative);
}

bool TRegistrySettingsStore::KeyExists(std::string_view path) {
  TKey key;
  return Open(FullPath(path), KEY_READ, key);
}

// Succeeds for a key that already exists too, and creates the missing keys along the path.
bool TRegistrySettingsStore::CreateKey(std::string_view path) {
  TKey key;
  return RegCreateKeyExW(HKEY_CURRENT_USER, FullPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_WRITE, nullptr, key.Out(), nullptr) == ERROR_SUCCESS;
}

bool TRegistrySettingsStore::DeleteKey(std::string_view path) {
  // The store's root is not ours to delete.
  if (NormalizeSettingsPath(path).empty()) return false;
  // Named by a subkey, the tree goes with the key itself.
  return RegDeleteTreeW(HKEY_CURRENT_USER, FullPath(path).c_str()) == ERROR_SUCCESS;
}

// Gives no value when the key or value is missing, the type is neither REG_DWORD nor REG_SZ, or a
// query fails. The first query fetches just the type and size, the second the data.
std::optional<TSettingsValue> TRegistrySettingsStore::ReadValue(std::string_view path, std::string_view name) {
  TKey key;
  if (!Open(FullPath(path), KEY_QUERY_VALUE, key)) return std::nullopt;
  const std::wstring valueName = WideFrom1252(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type == REG_DWORD) {
    DWORD value = 0;
    size = sizeof value;
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        size != sizeof value)
      return std::nullopt;
    // The bits are kept, so a stored 0xFFFFFFFF comes back as -1.
    return TSettingsValue::FromInteger(int32_t(value));
  }
  if (type != REG_SZ) return std::nullopt;
  // The extra character leaves room for an odd byte count, which the division rounds down. "abc"
  // with its terminator takes 8 bytes: the buffer holds 5 characters, 4 are kept, and dropping the
  // terminator leaves 3.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = DWORD(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  text.resize(got / sizeof(wchar_t));
  // The stored size ends the text; the terminator the registry keeps after it is not part of it.
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return TSettingsValue::FromText(Utf8FromWide(text));
}

void TRegistrySettingsStore::WriteValue(std::string_view path, std::string_view name, const TSettingsValue& value) {
  TKey key;
  // Creates the key when it is missing, so a write needs no CreateKey before it.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, FullPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
    throw ESettingsStoreError("cannot open the registry key \"" + std::string(path) + "\"");
  const std::wstring valueName = WideFrom1252(name);
  LONG status;
  if (value.Type == TSettingsValueType::Integer) {
    const DWORD data = DWORD(value.Integer);
    status = RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof data);
  } else {
    const std::wstring text = WideFromUtf8(value.Text);
    // The size covers the text and one terminator, so NULs inside the text are kept.
    status = RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            DWORD((text.size() + 1) * sizeof(wchar_t)));
  }
  if (status != ERROR_SUCCESS)
    throw ESettingsStoreError("cannot write the registry value \"" + std::string(name) + "\"");
}

// False also when the value was not there.
bool TRegistrySettingsStore::DeleteValue(std::string_view path, std::string_view name) {
  TKey key;
  if (!Open(FullPath(path), KEY_SET_VALUE, key)) return false;
  return RegDeleteValueW(key.Get(), WideFrom1252(name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> TRegistrySettingsStore::ValueNames(std::string_view path) {
  std::vector<std::string> names;
  TKey key;
  if (!Open(FullPath(path), KEY_QUERY_VALUE, key)) return names;
  for (DWORD index = 0;; ++index) {
    // A value name has at most 16383 characters, which leaves room for the terminator.
    wchar_t name[16384];
    // Reset on each pass, because the call replaces the capacity with the length of the name it
    // found.
    DWORD length = DWORD(std::size(name));
    const LONG status = RegEnumValueW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // The usual end is ERROR_NO_MORE_ITEMS, but any other failure also ends the list with the
    // names found so far.
    if (status != ERROR_SUCCESS) break;
    names.push_back(Narrow1252(std::wstring_view(name, length)));
  }
  return names;
}

}  // namespace saver
