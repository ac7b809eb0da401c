#pragma once
// A settings store that keeps its keys in a TSettingsTree: every operation of the seam is one
// change or one read of the tree, and nested updates are counted here. A store says only where
// its tree lives: how a read sees the current tree, and how an update takes it and publishes it.
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/settings_store.h"
#include "settings/settings_tree.h"

namespace saver {

class TTreeSettingsStore : public TSettingsStore {
 public:
  bool KeyExists(std::string_view path) override;
  bool DeleteKey(std::string_view path) override;
  std::optional<TSettingsValue> ReadValue(std::string_view path, std::string_view name) override;
  void WriteValue(std::string_view path, std::string_view name,
                  const TSettingsValue& value) override;
  bool DeleteValue(std::string_view path, std::string_view name) override;
  std::vector<std::string> ValueNames(std::string_view path) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  // The outermost BeginRead takes a copy of the tree (when the store can be reached), which the
  // reads until the matching EndRead use.
  void BeginRead() override;
  void EndRead() override;

 protected:
  bool CreateKey(std::string_view path) override;

  // Runs fn on the store's current tree, outside any update. Throws ESettingsStoreError when the
  // store cannot be reached.
  virtual void ReadTree(const std::function<void(const TSettingsTree&)>& fn) = 0;
  // The outermost BeginUpdate: takes whatever keeps other writers out and returns the tree the
  // update changes. Throws ESettingsStoreError (holding nothing) when that fails.
  virtual TSettingsTree& OpenUpdate() = 0;
  // The outermost EndUpdate: publishes the tree when `changed`, and always lets go of what
  // OpenUpdate took, also when publishing throws.
  virtual void CloseUpdate(bool changed) = 0;
  // Ends an update left open, however deeply nested, publishing what it holds (for destructors;
  // a failure to publish is dropped, as nobody is left to tell).
  void EndOpenUpdate() noexcept;

 private:
  template <typename TFn>
  auto Read(TFn&& fn) {
    if (FOpen) return fn(std::as_const(*FOpen));
    if (FSnapshot) return fn(std::as_const(*FSnapshot));
    std::optional<std::invoke_result_t<TFn, const TSettingsTree&>> result;
    ReadTree([&](const TSettingsTree& tree) { result.emplace(fn(tree)); });
    return std::move(*result);
  }
  // One change inside an update (the caller's, or one of its own); true when anything changed.
  template <typename TFn>
  bool Change(TFn&& change) {
    TSettingsUpdate update(*this);
    const bool changed = change(*FOpen);
    FChanged = FChanged || changed;
    update.Commit();
    return changed;
  }

  TSettingsTree* FOpen = nullptr;  // the tree of the open update
  std::optional<TSettingsTree> FSnapshot;  // the tree of the open reads
  int FReadDepth = 0;
  int FUpdateDepth = 0;
  bool FChanged = false;
};

}  // namespace saver
