#pragma once
// The headless back end's settings store: the registry semantics of platform/settings_store.h
// kept in memory. Share() gives a second handle on the same settings, as a second program would
// see them; updates of one handle are atomic for the others.
#include <memory>
#include <mutex>

#include "platform/settings_store.h"

namespace saver {

class TMemorySettingsStore final : public TSettingsStore {
 public:
  TMemorySettingsStore();
  ~TMemorySettingsStore() override;

  std::unique_ptr<TMemorySettingsStore> Share() const;

  bool KeyExists(std::string_view path) override;
  bool DeleteKey(std::string_view path) override;
  std::optional<TSettingsValue> ReadValue(std::string_view path, std::string_view name) override;
  void WriteValue(std::string_view path, std::string_view name,
                  const TSettingsValue& value) override;
  bool DeleteValue(std::string_view path, std::string_view name) override;
  std::vector<std::string> ValueNames(std::string_view path) override;
  void BeginUpdate() override;
  void EndUpdate() override;

 protected:
  bool CreateKey(std::string_view path) override;

 private:
  struct TShared {
    std::mutex Mutex;  // guards Tree
    TSettingsTree Tree;
  };
  explicit TMemorySettingsStore(std::shared_ptr<TShared> shared);

  // Runs fn on the tree under the shared lock, unless this handle already holds it for an update.
  template <typename TFn>
  auto WithTree(TFn&& fn);

  std::shared_ptr<TShared> FShared;
  std::unique_lock<std::mutex> FUpdateLock;  // held from the outermost BeginUpdate to its EndUpdate
  int FUpdateDepth = 0;
};

}  // namespace saver
