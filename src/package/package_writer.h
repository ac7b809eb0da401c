#pragma once
// Writing a saver: the player executable followed by a package built from a manifest.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "package/manifest.h"
#include "package/package_records.h"

namespace saver {

// A failure that belongs to no manifest line: the player, the output, a package too large.
class TBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called as the input bytes are consumed: bytes done so far and the total to do.
using TBuildProgress = std::function<void(int64_t done, int64_t total)>;

struct TBuildResult {
  TSCFixedSizeInfo Fixed;  // as written, computed fields included
  int64_t PackageStart = 0;
  int64_t FileSize = 0;
};

// The length of the program part of a player file: the whole file, or the part before the
// package it already carries (so building from it replaces that package instead of stacking a
// second one). Throws TBuildError when the file cannot be read or ends in a corrupt package.
int64_t PlayerLength(const std::filesystem::path& player);

// Writes `player` (without any package it carries) and the manifest's package to `out`. The file
// is written beside `out` under a temporary name and renamed over `out` only when complete, so
// `out` is never half-written; it is made executable. Items are packed with zlib where the layout
// or the manifest says so. Throws TManifestError (with the line of the offending file) or
// TBuildError.
TBuildResult BuildSaver(const TManifest& manifest, const std::filesystem::path& player,
                        const std::filesystem::path& out, const TBuildProgress& progress = {});

}  // namespace saver
