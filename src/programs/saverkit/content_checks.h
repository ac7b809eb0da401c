#pragma once
// What `saverkit build` checks in the files a manifest names before it writes anything: every
// picture, mask, logo, background, banner and preview is decoded with the player's own readers,
// and items the player hands to a media player have their header checked. A saver built from
// files that pass shows what its author gave it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "package/manifest.h"

namespace saver {

// Called after each file with the bytes checked so far and the bytes of all the files to check.
using TCheckProgress = std::function<void(int64_t done, int64_t total)>;

// Throws TManifestError (the file's line; the message names the file and why it fails). Returns
// the warnings: choices that are legal but likely not what the author meant.
std::vector<std::string> CheckContent(const TManifest& manifest, const TCheckProgress& progress = {});

// What a saver made with the Windows player should tell its author: the videos a Windows plays
// only with decoders it may not have.
std::vector<std::string> WindowsPlayerWarnings(const TManifest& manifest);

}  // namespace saver
