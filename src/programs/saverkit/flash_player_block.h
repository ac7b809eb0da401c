#pragma once
// The Flash block saverkit stores in a saver for Linux: the web Flash player's files, from the
// folder the build put beside saverkit or from one the user names.
#include <filesystem>
#include <optional>
#include <string>

#include "package/manifest.h"

namespace saver {

// What --flash-player says: nothing (the default), "none", or a folder.
struct TFlashPlayerChoice {
  bool Given = false;
  bool None = false;
  std::filesystem::path Folder;
};

// The folder of player files saverkit uses by default: "flash-player" beside it.
std::filesystem::path DefaultFlashPlayerFolder();

// The Flash block's file for a build, written into `staging`, or nothing when the saver carries
// no player: the show has no Flash item, the manifest names a `flash` file of its own (kept as
// it is), the player is not a Linux one, or the choice is "none". A folder without the player's
// script is an error (TManifestError) when it was asked for.
std::optional<std::filesystem::path> FlashPlayerBlockFor(const TManifest& manifest, const std::filesystem::path& player,
                                                         const TFlashPlayerChoice& choice,
                                                         const std::filesystem::path& staging);

}  // namespace saver
