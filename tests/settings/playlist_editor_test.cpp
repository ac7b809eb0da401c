// The playlist editor's list: loading skips empty entries, saving marks the new end, and the
// buttons move, remove and select rows as the user expects.
#include <gtest/gtest.h>

#include "settings/memory_settings_store.h"
#include "settings/playlist_editor.h"
#include "settings/settings.h"
#include "sound/own_playlist.h"

namespace saver {
namespace {

// Both the helper and the tests go through PlaylistKeyPath with this one name, so the editor and
// the player read the same key.
constexpr const char* kName = "Editor Saver";

// Writes the items as item0, item1 and so on, empty ones included. Values already stored beyond
// the new length stay, so a test that needs a clean list starts with a fresh store.
void Store(TSettingsStore& store, const std::vector<std::string>& items) {
  auto key = store.OpenKey(PlaylistKeyPath(kName), true);
  for (size_t i = 0; i < items.size(); ++i) key->WriteString("item" + std::to_string(i), items[i]);
}

TEST(PlaylistEditor, LoadSkipsEmptyEntriesAndSaveClosesTheGapAndMarksTheEnd) {
  TMemorySettingsStore store;
  Store(store, {"/m/a.mid", "", "/m/c.wav", "/m/d.mp3", "/m/e.wav"});
  TPlaylistEditorModel editor;
  editor.LoadCustomPlayList(store, kName);
  EXPECT_EQ(editor.Rows(), (std::vector<std::string>{"/m/a.mid", "/m/c.wav", "/m/d.mp3", "/m/e.wav"}));
  EXPECT_EQ(editor.Selected(), 0);
  // The player sees the empty entry, and stops there.
  EXPECT_EQ(LoadCustomPlayListNoWindow(store, kName).size(), 5u);

  // Loading selected row 0, and each removal selects the row that moves up into its place. The two
  // clicks therefore remove a.mid and c.wav, leaving d.mp3 and e.wav.
  editor.btnMelodyDeleteClick();
  editor.btnMelodyDeleteClick();
  editor.SaveCustomPlayList(store, kName);
  // Two rows: item0 and item1 written, item2 deleted, item3 and item4 left but never read.
  EXPECT_EQ(LoadCustomPlayListNoWindow(store, kName), (std::vector<std::string>{"/m/d.mp3", "/m/e.wav"}));
  auto key = store.OpenKey(PlaylistKeyPath(kName), false);
  EXPECT_FALSE(key->ValueExists("item2"));
  EXPECT_TRUE(key->ValueExists("item3"));

  editor.btnMelodyDelAllClick();
  EXPECT_FALSE(editor.ButtonsEnabled());
  // Saving no rows must also leave an end mark. Old values such as item3 are still in the key, so
  // the list reads as empty only because reading stops before them.
  editor.SaveCustomPlayList(store, kName);
  EXPECT_TRUE(LoadCustomPlayListNoWindow(store, kName).empty());
}

TEST(PlaylistEditor, ButtonsMoveRemoveAndSelect) {
  TPlaylistEditorModel editor;
  EXPECT_FALSE(editor.ButtonsEnabled());
  editor.btnMelodyAddClick({"/music/one.mid", "/music/two.mp3", "/music/three.wav"});
  EXPECT_EQ(editor.Selected(), 0);
  EXPECT_TRUE(editor.ButtonsEnabled());
  EXPECT_EQ(editor.InitialFolder(), "/music");
  editor.btnMelodyAddClick({});  // a cancelled dialog
  EXPECT_EQ(editor.Rows().size(), 3u);

  // The steps run in order on one editor, so each Rows entry is the result of all steps above it.
  // Inserting or moving a step changes what the later ones must expect.
  struct TStep {
    const char* Action;
    int32_t Select;  // -2: keep
    std::vector<std::string> Rows;
    int32_t Selected;
  } const steps[] = {
      {"up", 0, {"/music/one.mid", "/music/two.mp3", "/music/three.wav"}, 0},
      {"down", 2, {"/music/one.mid", "/music/two.mp3", "/music/three.wav"}, 2},
      {"down", 0, {"/music/two.mp3", "/music/one.mid", "/music/three.wav"}, 1},
      {"up", 2, {"/music/two.mp3", "/music/three.wav", "/music/one.mid"}, 1},
      {"remove", 2, {"/music/two.mp3", "/music/three.wav"}, 1},
      {"remove", 0, {"/music/three.wav"}, 0},
      {"remove", -2, {}, -1},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Action);
    // The value -2 stands apart from -1, which Selected() returns for an empty list. The last step
    // uses it to remove the row that the removal before it left selected.
    if (s.Select != -2) editor.Select(s.Select);
    const std::string action = s.Action;
    if (action == "up") editor.btnMelodyUpClick();
    if (action == "down") editor.btnMelodyDownClick();
    if (action == "remove") editor.btnMelodyDeleteClick();
    EXPECT_EQ(editor.Rows(), s.Rows);
    EXPECT_EQ(editor.Selected(), s.Selected);
  }
  EXPECT_FALSE(editor.ButtonsEnabled());
  EXPECT_EQ(editor.SelectedPath(), "");
}

}  // namespace
}  // namespace saver
