// The registry semantics every settings store keeps (settings_store_contract.h), run against the
// memory store and the file store.
#include <gtest/gtest.h>

#include <climits>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/posix/settings_file_store.h"
#include "settings/memory_settings_store.h"
#include "settings/settings_store_contract.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

using testing::TTempFolder;

// Each kind opens handles on one shared set of settings, as separate programs would.
struct TMemoryKind {
  static constexpr int kConcurrentRounds = 5000;
  static constexpr bool kNulInNames = true;
  static constexpr bool kNamesInWriteOrder = true;
  static constexpr bool kTextsAnyBytes = true;
  TMemorySettingsStore FFirst;
  std::unique_ptr<TSettingsStore> Open() { return FFirst.Share(); }
};

struct TFileKind {
  static constexpr int kConcurrentRounds = 12;  // each round syncs the file to disk
  static constexpr bool kNulInNames = true;
  static constexpr bool kNamesInWriteOrder = true;
  static constexpr bool kTextsAnyBytes = true;
  TTempFolder FFolder;
  std::unique_ptr<TSettingsStore> Open() {
    return std::make_unique<TSettingsFileStore>(FFolder.Path() / "config" / "lumivane" /
                                                "settings");
  }
};

using TStoreKinds = ::testing::Types<TMemoryKind, TFileKind>;
class TStoreKindNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, TMemoryKind> ? "Memory" : "File";
  }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Stores, SettingsStoreContract, TStoreKinds, TStoreKindNames);
}  // namespace testing

}  // namespace saver
