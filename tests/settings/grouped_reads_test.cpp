// A store that loads its whole tree for each read (as the settings file does) loads it once for
// the reads of a group: reading the sixteen settings costs one load, not one per value.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "settings/tree_settings_store.h"

namespace saver {
namespace {

// A tree store that counts how often its tree is loaded.
class TCountingStore final : public TTreeSettingsStore {
 public:
  ~TCountingStore() override { EndOpenUpdate(); }
  int Loads = 0;
  TSettingsTree Tree;

 protected:
  void ReadTree(const std::function<void(const TSettingsTree&)>& fn) override {
    ++Loads;
    fn(Tree);
  }
  TSettingsTree& OpenUpdate() override {
    ++Loads;
    FWorking = Tree;
    return FWorking;
  }
  void CloseUpdate(bool changed) override {
    if (changed) Tree = FWorking;
  }

 private:
  TSettingsTree FWorking;
};

TEST(GroupedReads, TheSettingsAreReadWithOneLoadOfTheStore) {
  TCountingStore store;
  TSettings written;
  written.Seconds = 21;
  written.Effect = std::string("\x03\x04", 2);
  WriteSettings(store, "Counted Saver", written);
  store.Loads = 0;
  const TSettings read = ReadSettings(store, "Counted Saver", TSettings{});
  EXPECT_EQ(read.Seconds, 21);
  EXPECT_EQ(read.Effect, std::string("\x03\x04", 2));
  EXPECT_EQ(store.Loads, 1);
  // Outside a group each read loads again.
  store.Loads = 0;
  auto key = store.OpenKey(SettingsKeyPath("Counted Saver"), false);
  key->ReadInteger("Seconds");
  key->ReadInteger("Stretch");
  EXPECT_GE(store.Loads, 2);
}

}  // namespace
}  // namespace saver
