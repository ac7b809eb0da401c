#include "settings/tree_settings_store.h"

namespace saver {

bool TTreeSettingsStore::KeyExists(std::string_view path) {
  // A store that cannot be reached has no keys, as the registry answers for a key it cannot open.
  try {
    return Read([&](const TSettingsTree& tree) { return tree.KeyExists(path); });
  } catch (const ESettingsStoreError&) {
    return false;
  }
}

bool TTreeSettingsStore::CreateKey(std::string_view path) {
  try {
    Change([&](TSettingsTree& tree) { return tree.CreateKey(path); });
    return true;
  } catch (const ESettingsStoreError&) {
    return false;
  }
}

bool TTreeSettingsStore::DeleteKey(std::string_view path) {
  return Change([&](TSettingsTree& tree) { return tree.DeleteKey(path); });
}

std::optional<TSettingsValue> TTreeSettingsStore::ReadValue(std::string_view path,
                                                            std::string_view name) {
  return Read([&](const TSettingsTree& tree) -> std::optional<TSettingsValue> {
    const TSettingsValue* value = tree.FindValue(path, name);
    if (value == nullptr) return std::nullopt;
    return *value;
  });
}

void TTreeSettingsStore::WriteValue(std::string_view path, std::string_view name,
                                    const TSettingsValue& value) {
  Change([&](TSettingsTree& tree) { return tree.SetValue(path, name, value); });
}

bool TTreeSettingsStore::DeleteValue(std::string_view path, std::string_view name) {
  return Change([&](TSettingsTree& tree) { return tree.DeleteValue(path, name); });
}

std::vector<std::string> TTreeSettingsStore::ValueNames(std::string_view path) {
  return Read([&](const TSettingsTree& tree) { return tree.ValueNames(path); });
}

void TTreeSettingsStore::BeginUpdate() {
  if (FUpdateDepth > 0) {
    ++FUpdateDepth;
    return;
  }
  FOpen = &OpenUpdate();
  FChanged = false;
  FUpdateDepth = 1;
}

void TTreeSettingsStore::EndUpdate() {
  if (FUpdateDepth == 0 || --FUpdateDepth > 0) return;
  const bool changed = FChanged;
  FOpen = nullptr;
  FChanged = false;
  // Reads still open see the store as the change left it, not the copy from before.
  if (changed) FSnapshot.reset();
  CloseUpdate(changed);
}

void TTreeSettingsStore::EndOpenUpdate() noexcept {
  if (FUpdateDepth == 0) return;
  FUpdateDepth = 1;
  try {
    EndUpdate();
  } catch (...) {
  }
}

void TTreeSettingsStore::BeginRead() {
  if (FReadDepth++ > 0) return;
  try {
    ReadTree([&](const TSettingsTree& tree) { FSnapshot = tree; });
  } catch (const ESettingsStoreError&) {
    // Each read then reaches for the store itself and reports what it finds.
    FSnapshot.reset();
  }
}

void TTreeSettingsStore::EndRead() {
  if (FReadDepth > 0 && --FReadDepth == 0) FSnapshot.reset();
}

}  // namespace saver
