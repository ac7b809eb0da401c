// Reading the stored settings over the package defaults and writing them back.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/posix/settings_file_store.h"
#include "settings/memory_settings_store.h"
#include "settings/settings_panel_model.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

constexpr char kSaver[] = "My Screen Saver";
// Spelled out and not built with SettingsKeyPath, so a change to that function shows as a failure
// here and does not move the tests along with it.
constexpr char kKeyPath[] = "\\Software\\Lumivane\\My Screen Saver";

// The names of all 16 settings, in the order WriteSettings stores them. The first-run test
// compares the order exactly, so a new setting must be added at its right place.
const std::vector<std::string> kTableOrder = {
    "Seconds",       "Stretch",         "DisplayOrder",  "DesktopStart",
    "Loop",          "Mute",            "ShuffleMelody", "Effect",
    "EffectSpeed",   "PlayOneRandom",   "ExitMouseMove", "ExitMouseButton",
    "ExitKeyboard",  "ExitESC",         "UseCustomPlaylist", "DisableTwoMonitors"};

// Package defaults unlike the designed ones, so a value taken from the wrong place shows.
TSettings PackageDefaults() {
  // The first-run test sends these values through the panel and expects them back unchanged. They
  // must therefore stay within what it can show: 1 to 60 seconds, speed 1 to 10, order 0 to 2, and
  // effect codes in rising order.
  TSettings s;
  s.Seconds = 12;
  s.Stretch = 5;
  s.DisplayOrder = 1;
  s.DesktopStart = true;
  s.Loop = false;
  s.Mute = true;
  s.ShuffleMelody = true;
  s.Effect = "\x03\x07";
  s.EffectSpeed = 9;
  s.PlayOneRandom = true;
  s.ExitMouseMove = false;
  s.ExitMouseButton = true;
  s.ExitKeyboard = false;
  s.ExitESC = true;
  s.UseCustomPlaylist = false;
  s.DisableTwoMonitors = true;
  return s;
}

TEST(SettingsKey, IsNamedAfterTheSaver) {
  EXPECT_EQ(SettingsKeyPath("My Screen Saver"), "\\Software\\Lumivane\\My Screen Saver");
  EXPECT_EQ(PlaylistKeyPath("My Screen Saver"), "\\Software\\Lumivane\\My Screen Saver\\PlayList");
}

TEST(ReadSettings, WithoutKeyGivesTheDefaults) {
  TMemorySettingsStore store;
  EXPECT_EQ(ReadSettings(store, kSaver, PackageDefaults()), PackageDefaults());
  EXPECT_FALSE(store.KeyExists(kKeyPath));  // reading creates nothing
}

TEST(ReadSettings, StoredValuesOverrideOnlyTheirOwnSetting) {
  // Expect makes the one change to the defaults that the stored value should cause. Comparing the
  // whole structure then shows a value that landed in the wrong setting too.
  struct TCase {
    const char* Name;
    TSettingsValue Stored;
    std::function<void(TSettings&)> Expect;
  };
  // Each stored value differs from the package default, or a setting that is never read would
  // pass. Numbers are taken as they are, so 300 seconds and order 7 stay, and any number but 0
  // counts as true, as 2 for Loop and -1 for ExitMouseMove show.
  const TCase cases[] = {
      {"Seconds", TSettingsValue::FromInteger(300), [](TSettings& s) { s.Seconds = 300; }},
      {"Stretch", TSettingsValue::FromInteger(1), [](TSettings& s) { s.Stretch = 1; }},
      {"DisplayOrder", TSettingsValue::FromInteger(7), [](TSettings& s) { s.DisplayOrder = 7; }},
      {"DesktopStart", TSettingsValue::FromInteger(0), [](TSettings& s) { s.DesktopStart = false; }},
      {"Loop", TSettingsValue::FromInteger(2), [](TSettings& s) { s.Loop = true; }},
      {"Mute", TSettingsValue::FromInteger(0), [](TSettings& s) { s.Mute = false; }},
      {"ShuffleMelody", TSettingsValue::FromInteger(0), [](TSettings& s) { s.ShuffleMelody = false; }},
      {"Effect", TSettingsValue::FromText(""), [](TSettings& s) { s.Effect = ""; }},
      {"EffectSpeed", TSettingsValue::FromInteger(2), [](TSettings& s) { s.EffectSpeed = 2; }},
      {"PlayOneRandom", TSettingsValue::FromInteger(0), [](TSettings& s) { s.PlayOneRandom = false; }},
      {"ExitMouseMove", TSettingsValue::FromInteger(-1), [](TSettings& s) { s.ExitMouseMove = true; }},
      {"ExitMouseButton", TSettingsValue::FromInteger(0), [](TSettings& s) { s.ExitMouseButton = false; }},
      {"ExitKeyboard", TSettingsValue::FromInteger(1), [](TSettings& s) { s.ExitKeyboard = true; }},
      {"ExitESC", TSettingsValue::FromInteger(0), [](TSettings& s) { s.ExitESC = false; }},
      {"UseCustomPlaylist", TSettingsValue::FromInteger(1), [](TSettings& s) { s.UseCustomPlaylist = true; }},
      {"DisableTwoMonitors", TSettingsValue::FromInteger(0), [](TSettings& s) { s.DisableTwoMonitors = false; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemorySettingsStore store;
    // The key exists with a name that is no setting, which reading must pass over. The 15 settings
    // that are absent from it keep their defaults.
    store.OpenKey(kKeyPath, true)->WriteInteger("Unrelated", 1);
    store.WriteValue(kKeyPath, c.Name, c.Stored);
    TSettings expected = PackageDefaults();
    c.Expect(expected);
    EXPECT_EQ(ReadSettings(store, kSaver, PackageDefaults()), expected);
  }
}

// A value of the wrong type is not treated like an absent one: reading throws and does not fall
// back to the default. Each name is tested in a store of its own, so the failure can come from no
// other value.
TEST(ReadSettings, AValueOfTheWrongTypeFails) {
  for (const std::string& name : kTableOrder) {
    SCOPED_TRACE(name);
    TMemorySettingsStore store;
    auto key = store.OpenKey(kKeyPath, true);
    // Effect is the only text among the settings, so it gets an integer, and the others get a text
    // that looks like a number.
    if (name == "Effect") {
      key->WriteInteger(name, 1);
    } else {
      key->WriteString(name, "1");
    }
    EXPECT_THROW(ReadSettings(store, kSaver, PackageDefaults()), ESettingsTypeError);
  }
}

// The codes 1 to 120 must pass through reading as they are, control characters included. Unlike
// the panel, ReadSettings does not sort or filter them.
TEST(ReadSettings, EffectKeepsItsRawCodes) {
  TMemorySettingsStore store;
  std::string effects;
  for (int code = 1; code <= 120; ++code) effects += char(code);
  store.OpenKey(kKeyPath, true)->WriteString("Effect", effects);
  EXPECT_EQ(ReadSettings(store, kSaver, PackageDefaults()).Effect, effects);
}

TEST(WriteSettings, FirstRunCreatesTheKeyWithAllValuesInTableOrder) {
  testing::TTempFolder folder;
  std::filesystem::path file = folder.Path() / "lumivane" / "settings";
  TSettingsFileStore store(file);
  TSettings read = ReadSettings(store, kSaver, PackageDefaults());
  EXPECT_EQ(read, PackageDefaults());
  // Neither opening the store nor reading a missing key creates the file. It appears with the
  // first write.
  EXPECT_FALSE(std::filesystem::exists(file));

  TSettingsPanelModel panel;
  panel.LoadSettings(read, 1);
  WriteSettings(store, kSaver, panel.WrittenSettings());

  // A second store on the same path has to take the values from the file, so this checks what was
  // saved and not what the first store remembers.
  TSettingsFileStore reopened(file);
  auto key = reopened.OpenKey(kKeyPath, false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ValueNames(), kTableOrder);
  for (const std::string& name : kTableOrder) {
    EXPECT_EQ(key->ValueType(name),
              name == "Effect" ? TSettingsValueType::Text : TSettingsValueType::Integer)
        << name;
  }
  // The designed defaults are passed here on purpose. A setting missing from the file would come
  // back with its designed value and not the package one.
  EXPECT_EQ(ReadSettings(reopened, kSaver, TSettings{}), PackageDefaults());
}

TEST(WriteSettings, BooleansAreStoredAsZeroOrOne) {
  TMemorySettingsStore store;
  TSettings s = PackageDefaults();
  WriteSettings(store, kSaver, s);
  auto key = store.OpenKey(kKeyPath, false);
  EXPECT_EQ(key->ReadInteger("DesktopStart"), 1);
  EXPECT_EQ(key->ReadInteger("Loop"), 0);
  EXPECT_EQ(key->ReadString("Effect"), "\x03\x07");
  EXPECT_EQ(key->ReadInteger("Stretch"), 5);
}

TEST(WriteSettings, RewritingKeepsTheOrderAndOtherValues) {
  TMemorySettingsStore store;
  auto key = store.OpenKey(kKeyPath, true);
  // This handle stays open across WriteSettings and is used again below, so it must see the values
  // written through another one.
  key->WriteInteger("Mute", 1);  // an earlier version stored fewer values
  store.OpenKey(PlaylistKeyPath(kSaver), true)->WriteString("item0", "/music/a.mp3");
  TSettings s = PackageDefaults();
  s.Seconds = 33;
  WriteSettings(store, kSaver, s);
  std::vector<std::string> names = key->ValueNames();
  // Mute was there first and keeps its place when rewritten; the other 15 follow it. The table
  // order is therefore only certain for a key that starts empty.
  EXPECT_EQ(names.front(), "Mute");
  // The playlist is a subkey, so its item0 is not counted among these names, and writing the
  // settings leaves it alone.
  EXPECT_EQ(names.size(), 16u);
  EXPECT_EQ(ReadSettings(store, kSaver, TSettings{}), s);
  EXPECT_EQ(store.OpenKey(PlaylistKeyPath(kSaver), false)->ReadString("item0"), "/music/a.mp3");
}

// A folder stands where the file should be, so the store cannot put its file there, whatever
// rights the user running the test has. The failure must reach the caller as an exception, or
// settings would be lost without a word.
TEST(WriteSettings, AStoreThatCannotBeWrittenFails) {
  testing::TTempFolder folder;
  std::filesystem::create_directories(folder.Path() / "lumivane" / "settings");
  TSettingsFileStore store(folder.Path() / "lumivane" / "settings");
  EXPECT_THROW(WriteSettings(store, kSaver, PackageDefaults()), ESettingsStoreError);
}

}  // namespace
}  // namespace saver
