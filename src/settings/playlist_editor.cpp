/*
 * Keeps the user's playlist and its selected row in memory while it is edited. Loading replaces
 * the rows from numbered values in the store, the button handlers change only the memory, and
 * saving writes the rows back. Between calls the selection is either -1 or a valid index, and the
 * moves and SelectedPath index the rows relying on that.
 */
#include "settings/playlist_editor.h"

#include <algorithm>
#include <utility>

#include "settings/settings.h"

namespace saver {

namespace {

std::string ItemName(size_t n) { return "item" + std::to_string(n); }

// The folder part of a path, Windows or POSIX separators alike.
std::string FolderOf(const std::string& path) {
  // "music/a.mid" gives "music"; a bare file name gives an empty folder.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void TPlaylistEditorModel::LoadCustomPlayList(TSettingsStore& store, std::string_view saverName) {
  FRows.clear();
  FSelected = -1;
  try {
    if (auto key = store.OpenKey(PlaylistKeyPath(saverName), true)) {
      for (size_t n = 0;; ++n) {
        const std::string name = ItemName(n);
        // The first missing number ends the list, so values beyond a gap are not read.
        if (!key->ValueExists(name)) break;
        // Empty entries are left out; the next save closes the gap.
        if (key->ValueType(name) != TSettingsValueType::Text) continue;
        std::string path = key->ReadString(name);
        if (!path.empty()) FRows.push_back(std::move(path));
      }
    }
  } catch (const ESettingsStoreError&) {
    // A store failure part way drops the rows already read, so the list is empty and not cut
    // short.
    FRows.clear();
  }
  UpdatePlaylistButtons();
}

void TPlaylistEditorModel::SaveCustomPlayList(TSettingsStore& store, std::string_view saverName) const {
  std::unique_ptr<TSettingsKey> key;
  try {
    key = store.OpenKey(PlaylistKeyPath(saverName), true);
  } catch (const ESettingsStoreError&) {
    // A key that cannot be opened ends the save silently; errors from the writes below go to the
    // caller.
    return;
  }
  if (!key) return;
  TSettingsUpdate update(store);
  for (size_t n = 0; n < FRows.size(); ++n) key->WriteString(ItemName(n), FRows[n]);
  // Going from five rows to three writes item0 to item2 and deletes item3. item4 stays stored, but
  // loading stops at the missing item3.
  if (key->ValueExists(ItemName(FRows.size()))) key->DeleteValue(ItemName(FRows.size()));
  update.Commit();
}

void TPlaylistEditorModel::Select(int32_t row) {
  FSelected = row >= 0 && size_t(row) < FRows.size() ? row : -1;
}

void TPlaylistEditorModel::UpdatePlaylistButtons() {
  // Only fills in a missing selection; an existing one stays, so adding files does not move it.
  if (!FRows.empty() && FSelected < 0) FSelected = 0;
}

void TPlaylistEditorModel::btnMelodyAddClick(const std::vector<std::string>& chosen) {
  FRows.insert(FRows.end(), chosen.begin(), chosen.end());
  if (!chosen.empty()) FInitialFolder = FolderOf(chosen.front());
  UpdatePlaylistButtons();
}

void TPlaylistEditorModel::btnMelodyDeleteClick() {
  if (FSelected >= 0) {
    FRows.erase(FRows.begin() + FSelected);
    // The index stays, which selects the row that followed. Deleting row 2 of three leaves two
    // rows, and min(2, 1) selects the new last one.
    FSelected = FRows.empty() ? -1 : std::min<int32_t>(FSelected, int32_t(FRows.size()) - 1);
  }
  UpdatePlaylistButtons();
}

void TPlaylistEditorModel::btnMelodyDelAllClick() {
  FRows.clear();
  FSelected = -1;
  UpdatePlaylistButtons();
}

void TPlaylistEditorModel::btnMelodyUpClick() {
  if (FSelected <= 0) return;
  std::swap(FRows[size_t(FSelected)], FRows[size_t(FSelected - 1)]);
  --FSelected;
}

void TPlaylistEditorModel::btnMelodyDownClick() {
  if (FSelected < 0 || size_t(FSelected) + 1 >= FRows.size()) return;
  std::swap(FRows[size_t(FSelected)], FRows[size_t(FSelected + 1)]);
  ++FSelected;
}

std::string TPlaylistEditorModel::SelectedPath() const {
  return FSelected >= 0 ? FRows[size_t(FSelected)] : std::string();
}

}  // namespace saver
