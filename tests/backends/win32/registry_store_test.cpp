// The registry store keeps the semantics every settings store keeps (the shared contract), and
// stores its values with the registry's own types, as other tools read them.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "backends/win32/registry_settings_store.h"
#include "settings/settings_store_contract.h"

namespace saver {
namespace {

// Each kind works below a key of its own in the current user's hive, removed afterwards.
struct TRegistryKind {
  static constexpr int kConcurrentRounds = 12;
  static constexpr bool kNulInNames = false;  // the registry ends a value's name at a NUL
  static constexpr bool kNamesInWriteOrder = false;
  static constexpr bool kTextsAnyBytes = false;  // Unicode text, kept from UTF-8
  std::string FRoot = "Software\\LumivaneTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(Next());
  ~TRegistryKind() { RegDeleteTreeW(HKEY_CURRENT_USER, WideName().c_str()); }
  std::unique_ptr<TSettingsStore> Open() { return std::make_unique<TRegistrySettingsStore>(FRoot); }
  std::wstring WideName() const { return std::wstring(FRoot.begin(), FRoot.end()); }
  static int Next() {
    static std::atomic<int> counter{0};
    return ++counter;
  }
};

// The type and raw data of a value as the registry itself reports them.
struct TRaw {
  DWORD Type = REG_NONE;
  std::wstring Text;
  DWORD Number = 0;
};

TRaw QueryRaw(const std::wstring& key, const std::wstring& name) {
  TRaw raw;
  BYTE data[1024] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &raw.Type, data, &size) !=
      ERROR_SUCCESS)
    return TRaw{};
  if (raw.Type == REG_DWORD) raw.Number = *reinterpret_cast<DWORD*>(data);
  if (raw.Type == REG_SZ) raw.Text = reinterpret_cast<wchar_t*>(data);
  return raw;
}

TEST(RegistrySettingsStore, ValuesHaveTheRegistrysTypesAndReadableText) {
  TRegistryKind kind;
  auto store = kind.Open();
  auto key = store->OpenKey("\\Software\\Lumivane\\Caf\xe9 Saver", true);
  ASSERT_NE(key, nullptr);
  key->WriteInteger("Seconds", 7);
  key->WriteBool("Mute", true);
  // A text is kept as the Unicode text of its UTF-8, as another program reads a playlist's path.
  key->WriteString("item0", "C:\\Fotos von J\xc3\xbcrgen\\\xe2\x82\xac \xe6\xb5\xb7.mp3");
  const std::wstring path = kind.WideName() + L"\\Software\\Lumivane\\Caf\u00e9 Saver";
  EXPECT_EQ(QueryRaw(path, L"Seconds").Type, DWORD(REG_DWORD));
  EXPECT_EQ(QueryRaw(path, L"Seconds").Number, 7u);
  EXPECT_EQ(QueryRaw(path, L"Mute").Number, 1u);
  const TRaw item = QueryRaw(path, L"item0");
  EXPECT_EQ(item.Type, DWORD(REG_SZ));
  EXPECT_EQ(item.Text, L"C:\\Fotos von J\u00fcrgen\\\u20ac \u6d77.mp3");
}

TEST(RegistrySettingsStore, ValuesOfOtherTypesReadAsAbsent) {
  TRegistryKind kind;
  auto store = kind.Open();
  ASSERT_NE(store->OpenKey("Key", true), nullptr);
  const std::wstring path = kind.WideName() + L"\\Key";
  const BYTE bytes[] = {1, 2, 3};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), L"Binary", REG_BINARY, bytes, sizeof bytes),
            ERROR_SUCCESS);
  auto key = store->OpenKey("Key", false);
  EXPECT_EQ(key->ValueType("Binary"), TSettingsValueType::None);
  EXPECT_THROW(key->ReadInteger("Binary"), ESettingsTypeError);
}

}  // namespace

namespace testing {
class TRegistryKindName {
 public:
  template <typename T>
  static std::string GetName(int) {
    return "Registry";
  }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Stores, SettingsStoreContract, ::testing::Types<TRegistryKind>, TRegistryKindName);
}  // namespace testing

}  // namespace saver
