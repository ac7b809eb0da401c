#pragma once
// The per-user settings: one member per stored value, the package defaults overridden by the
// user's stored choices at start (ReadSettings), written back when the configuration panel closes
// (WriteSettings). The slideshow only reads them.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace saver {

inline constexpr std::string_view kSettingsKeyPrefix = "\\Software\\Lumivane\\";
// The own playlist's key lies below the settings key.
inline constexpr std::string_view kPlaylistSubKey = "\\PlayList";

inline constexpr std::string_view kValueSeconds = "Seconds";
inline constexpr std::string_view kValueStretch = "Stretch";
inline constexpr std::string_view kValueDisplayOrder = "DisplayOrder";
inline constexpr std::string_view kValueDesktopStart = "DesktopStart";
inline constexpr std::string_view kValueLoop = "Loop";
inline constexpr std::string_view kValueMute = "Mute";
inline constexpr std::string_view kValueShuffleMelody = "ShuffleMelody";
inline constexpr std::string_view kValueEffect = "Effect";
inline constexpr std::string_view kValueEffectSpeed = "EffectSpeed";
inline constexpr std::string_view kValuePlayOneRandom = "PlayOneRandom";
inline constexpr std::string_view kValueExitMouseMove = "ExitMouseMove";
inline constexpr std::string_view kValueExitMouseButton = "ExitMouseButton";
inline constexpr std::string_view kValueExitKeyboard = "ExitKeyboard";
inline constexpr std::string_view kValueExitESC = "ExitESC";
inline constexpr std::string_view kValueUseCustomPlaylist = "UseCustomPlaylist";
inline constexpr std::string_view kValueDisableTwoMonitors = "DisableTwoMonitors";

struct TSettings {
  int32_t Seconds = 5;
  int32_t Stretch = 0;
  int32_t DisplayOrder = 0;
  bool DesktopStart = false;
  bool Loop = true;
  bool Mute = false;
  bool ShuffleMelody = false;
  std::string Effect;  // one character per selected effect, its code the effect number
  int32_t EffectSpeed = 4;
  bool PlayOneRandom = false;
  bool ExitMouseMove = true;
  bool ExitMouseButton = true;
  bool ExitKeyboard = true;
  bool ExitESC = false;
  bool UseCustomPlaylist = false;
  bool DisableTwoMonitors = false;

  friend bool operator==(const TSettings&, const TSettings&) = default;
};

// "\Software\Lumivane\" + the saver's name.
std::string SettingsKeyPath(std::string_view saverName);
std::string PlaylistKeyPath(std::string_view saverName);

// The stored values over defaults: a missing key or value keeps the default. A value of the
// wrong type throws ESettingsTypeError (the caller reports the package error); a store that
// fails while being read throws ESettingsStoreError.
TSettings ReadSettings(TSettingsStore& store, std::string_view saverName,
                       const TSettings& defaults);

// Writes all sixteen values in the table's order, creating the key when missing, as one update.
// Throws ESettingsStoreError when the key cannot be opened or the store cannot be written.
void WriteSettings(TSettingsStore& store, std::string_view saverName, const TSettings& settings);

}  // namespace saver
