#pragma once
// The playlist editor's list, free of any toolkit: the user's own audio files in playlist order,
// the selected row and which buttons are enabled, the edits the buttons make, and the moves
// between the settings store and the list. A view shows it and calls the edits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace saver {

// The file dialog's filter for "Add...": a name and its patterns, separated by ';'.
struct TAudioFileFilter {
  const char* Name;
  const char* Patterns;
};
inline constexpr TAudioFileFilter kAudioFileFilters[] = {
    {"Audio Files (*.mid;*.mp3;*wma;*.wav)", "*.wav;*.mid;*.mp3;*wma"},
    {"MIDI Files (*.mid)", "*.mid"},
    {"MP3 Files (*.mp3)", "*.mp3"},
    {"Wave Files (*.wav)", "*.wav"},
    {"Windows Media Audio (*wma)", "*wma"},
};
inline constexpr std::string_view kMissingFileMessage = "Specified file does not exist.";

class TPlaylistEditorModel {
 public:
  // The stored list, its empty entries left out; the first row selected when there is one.
  void LoadCustomPlayList(TSettingsStore& store, std::string_view saverName);
  // The rows as "item0", "item1", ...; the value after the last one goes, marking the new end.
  void SaveCustomPlayList(TSettingsStore& store, std::string_view saverName) const;

  const std::vector<std::string>& Rows() const { return FRows; }
  // -1 when no row is selected.
  int32_t Selected() const { return FSelected; }
  void Select(int32_t row);
  // Remove, Remove All, Up, Down, Play and Stop: enabled exactly when there are rows.
  bool ButtonsEnabled() const { return !FRows.empty(); }
  // Where the next "Add..." starts: the folder of the first file of the last one.
  const std::string& InitialFolder() const { return FInitialFolder; }

  void btnMelodyAddClick(const std::vector<std::string>& chosen);
  void btnMelodyDeleteClick();
  void btnMelodyDelAllClick();
  void btnMelodyUpClick();
  void btnMelodyDownClick();
  // The selected row's path, or empty.
  std::string SelectedPath() const;

 private:
  void UpdatePlaylistButtons();

  std::vector<std::string> FRows;
  int32_t FSelected = -1;
  std::string FInitialFolder;
};

}  // namespace saver
