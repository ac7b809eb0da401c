/*
 * Keeps settings in one in-memory tree that several handles can share, guarded by one mutex. Reads
 * and writes go through WithTree, which locks for a single call or relies on the lock its handle
 * took in BeginUpdate. Changes go straight into the tree, so an update hides them from other
 * handles by holding the mutex, and nothing is rolled back.
 */
#include "platform/headless/memory_settings_store.h"

namespace saver {

TMemorySettingsStore::TMemorySettingsStore() : FShared(std::make_shared<TShared>()) {}

TMemorySettingsStore::TMemorySettingsStore(std::shared_ptr<TShared> shared)
    : FShared(std::move(shared)) {}

TMemorySettingsStore::~TMemorySettingsStore() = default;

std::unique_ptr<TMemorySettingsStore> TMemorySettingsStore::Share() const {
  // The constructor is private, so make_unique could not call it. The new handle starts at depth 0
  // and waits while this one has an update open.
  return std::unique_ptr<TMemorySettingsStore>(new TMemorySettingsStore(FShared));
}

template <typename TFn>
auto TMemorySettingsStore::WithTree(TFn&& fn) {
  // The mutex is not recursive: locking it again inside this handle's own update would be
  // undefined behaviour.
  if (FUpdateDepth > 0) return fn(FShared->Tree);
  std::lock_guard<std::mutex> lock(FShared->Mutex);
  return fn(FShared->Tree);
}

bool TMemorySettingsStore::KeyExists(std::string_view path) {
  return WithTree([&](TSettingsTree& tree) { return tree.KeyExists(path); });
}

bool TMemorySettingsStore::CreateKey(std::string_view path) {
  WithTree([&](TSettingsTree& tree) { return tree.CreateKey(path); });
  return true;
}

bool TMemorySettingsStore::DeleteKey(std::string_view path) {
  return WithTree([&](TSettingsTree& tree) { return tree.DeleteKey(path); });
}

std::optional<TSettingsValue> TMemorySettingsStore::ReadValue(std::string_view path,
                                                              std::string_view name) {
  return WithTree([&](TSettingsTree& tree) -> std::optional<TSettingsValue> {
    const TSettingsValue* value = tree.FindValue(path, name);
    if (value == nullptr) return std::nullopt;
    // Copied while the lock is held, since the pointer leads into the shared tree.
    return *value;
  });
}

void TMemorySettingsStore::WriteValue(std::string_view path, std::string_view name,
                                      const TSettingsValue& value) {
  WithTree([&](TSettingsTree& tree) { return tree.SetValue(path, name, value); });
}

bool TMemorySettingsStore::DeleteValue(std::string_view path, std::string_view name) {
  return WithTree([&](TSettingsTree& tree) { return tree.DeleteValue(path, name); });
}

std::vector<std::string> TMemorySettingsStore::ValueNames(std::string_view path) {
  return WithTree([&](TSettingsTree& tree) { return tree.ValueNames(path); });
}

void TMemorySettingsStore::BeginUpdate() {
  if (FUpdateDepth == 0) FUpdateLock = std::unique_lock<std::mutex>(FShared->Mutex);
  ++FUpdateDepth;
}

void TMemorySettingsStore::EndUpdate() {
  if (FUpdateDepth == 0) return;
  // Nested updates go 1, 2, 1, 0: only the last step to 0 unlocks.
  if (--FUpdateDepth == 0) FUpdateLock.unlock();
}

}  // namespace saver
