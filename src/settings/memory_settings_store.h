#pragma once
// A settings store kept in memory (the headless back end's, and the tools'). Share() gives a
// second handle on the same settings, as a second program would see them; updates of one handle
// are atomic for the others.
#include <memory>
#include <mutex>

#include "settings/tree_settings_store.h"

namespace saver {

class TMemorySettingsStore final : public TTreeSettingsStore {
 public:
  TMemorySettingsStore();
  ~TMemorySettingsStore() override;

  std::unique_ptr<TMemorySettingsStore> Share() const;

 protected:
  void ReadTree(const std::function<void(const TSettingsTree&)>& fn) override;
  TSettingsTree& OpenUpdate() override;
  void CloseUpdate(bool changed) override;

 private:
  struct TShared {
    std::mutex Mutex;  // guards Tree
    TSettingsTree Tree;
  };
  explicit TMemorySettingsStore(std::shared_ptr<TShared> shared);

  std::shared_ptr<TShared> FShared;
  std::unique_lock<std::mutex> FUpdateLock;  // held from the outermost BeginUpdate to its EndUpdate
};

}  // namespace saver
