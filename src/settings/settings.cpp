/*
 * Moves the settings between a TSettings and the saver's key in the store. A single list pairs
 * each value name with its member, and a reader or a writer is passed over it, so both directions
 * use the same names and order. Reading lays the stored values over a copy of the defaults;
 * writing stores the whole set inside one update.
 */
#include "settings/settings.h"

#include <memory>

namespace saver {

namespace {

// The stored values in the table's order, which is both the reading and the writing order.
template <typename TVisitor>
void VisitSettings(TSettings& s, TVisitor&& visit) {
  // A new setting needs its line here, or it is neither read nor written. The member's type picks
  // the visitor's overload.
  visit(kValueSeconds, s.Seconds);
  visit(kValueStretch, s.Stretch);
  visit(kValueDisplayOrder, s.DisplayOrder);
  visit(kValueDesktopStart, s.DesktopStart);
  visit(kValueLoop, s.Loop);
  visit(kValueMute, s.Mute);
  visit(kValueShuffleMelody, s.ShuffleMelody);
  visit(kValueEffect, s.Effect);
  visit(kValueEffectSpeed, s.EffectSpeed);
  visit(kValuePlayOneRandom, s.PlayOneRandom);
  visit(kValueExitMouseMove, s.ExitMouseMove);
  visit(kValueExitMouseButton, s.ExitMouseButton);
  visit(kValueExitKeyboard, s.ExitKeyboard);
  visit(kValueExitESC, s.ExitESC);
  visit(kValueUseCustomPlaylist, s.UseCustomPlaylist);
  visit(kValueDisableTwoMonitors, s.DisableTwoMonitors);
}

// An absent value leaves the member untouched, which is how the default survives.
struct TReader {
  const TSettingsKey& Key;
  void operator()(std::string_view name, int32_t& value) const {
    if (Key.ValueExists(name)) value = Key.ReadInteger(name);
  }
  void operator()(std::string_view name, bool& value) const {
    if (Key.ValueExists(name)) value = Key.ReadBool(name);
  }
  void operator()(std::string_view name, std::string& value) const {
    if (Key.ValueExists(name)) value = Key.ReadString(name);
  }
};

// The bool overload matters: without it a bool would convert to int32_t and be stored through
// WriteInteger.
struct TWriter {
  TSettingsKey& Key;
  void operator()(std::string_view name, int32_t value) const { Key.WriteInteger(name, value); }
  void operator()(std::string_view name, bool value) const { Key.WriteBool(name, value); }
  void operator()(std::string_view name, const std::string& value) const {
    Key.WriteString(name, value);
  }
};

}  // namespace

std::string SettingsKeyPath(std::string_view saverName) {
  // Joined without a separator, because the prefix ends in a backslash; the playlist's subkey
  // brings its own leading one.
  return std::string(kSettingsKeyPrefix) + std::string(saverName);
}

std::string PlaylistKeyPath(std::string_view saverName) {
  return SettingsKeyPath(saverName) + std::string(kPlaylistSubKey);
}

TSettings ReadSettings(TSettingsStore& store, std::string_view saverName,
                       const TSettings& defaults) {
  TSettings settings = defaults;
  // Sixteen values, one load of the store.
  TSettingsRead read(store);
  std::unique_ptr<TSettingsKey> key = store.OpenKey(SettingsKeyPath(saverName), false);
  // The key is opened without creating it; when there is none, the defaults are returned
  // unchanged.
  if (key) VisitSettings(settings, TReader{*key});
  return settings;
}

void WriteSettings(TSettingsStore& store, std::string_view saverName, const TSettings& settings) {
  TSettingsUpdate update(store);
  std::unique_ptr<TSettingsKey> key = store.OpenKey(SettingsKeyPath(saverName), true);
  if (!key) {
    // Leaves before Commit is reached, with no value written.
    throw ESettingsStoreError("Cannot open the settings key " + SettingsKeyPath(saverName));
  }
  // The visitor list takes a modifiable TSettings because the reader fills it, so the const
  // argument is copied first.
  TSettings values = settings;
  VisitSettings(values, TWriter{*key});
  update.Commit();
}

}  // namespace saver
