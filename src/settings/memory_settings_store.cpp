#include "settings/memory_settings_store.h"

namespace saver {

TMemorySettingsStore::TMemorySettingsStore() : FShared(std::make_shared<TShared>()) {}

TMemorySettingsStore::TMemorySettingsStore(std::shared_ptr<TShared> shared)
    : FShared(std::move(shared)) {}

TMemorySettingsStore::~TMemorySettingsStore() { EndOpenUpdate(); }

std::unique_ptr<TMemorySettingsStore> TMemorySettingsStore::Share() const {
  return std::unique_ptr<TMemorySettingsStore>(new TMemorySettingsStore(FShared));
}

void TMemorySettingsStore::ReadTree(const std::function<void(const TSettingsTree&)>& fn) {
  std::lock_guard<std::mutex> lock(FShared->Mutex);
  fn(FShared->Tree);
}

TSettingsTree& TMemorySettingsStore::OpenUpdate() {
  // The update changes the shared tree in place: the lock keeps the other handles out until the
  // update ends, so they see all of it or none.
  FUpdateLock = std::unique_lock<std::mutex>(FShared->Mutex);
  return FShared->Tree;
}

void TMemorySettingsStore::CloseUpdate(bool) {
  if (FUpdateLock.owns_lock()) FUpdateLock.unlock();
}

}  // namespace saver
