#pragma once
// The manifest of a package: which files go into it and every value of its records, in the
// layout's own names. Written in TOML:
//
//   strings = ["My Screen Saver", "Version 1.0", ...]   # up to 18 texts; text 16 may be a list
//                                                        # of effect numbers
//   preview = "preview.bmp"       # also flash, banner, exit_banner, logo, background
//   [fixed]                       # any field of the fixed record except sizes, counts and the
//   Seconds = 5                   # three extensions (those follow from the files)
//   [[pictures]]                  # also [[masks]], [[sounds]], [[music]]
//   file = "one.jpg"              # relative to the manifest
//   packed = true                 # the default
//   CaptionText = "Hello"         # any field of the entry except Offset, Size and PackedSize
//   upright = false               # keep a JPEG photo as stored, whatever its EXIF orientation
//
// Texts are stored in Windows-1252. Every error names the line it comes from.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_records.h"

namespace saver {

class TManifestError : public std::runtime_error {
 public:
  TManifestError(int line, const std::string& message) : std::runtime_error(message), Line(line) {}
  int Line;  // 0 when the error belongs to no line
};

// One file of the manifest; an empty Path means the item is absent.
struct TManifestFile {
  std::filesystem::path Path;
  int Line = 0;
  bool Packed = true;
};

struct TManifestPicture {
  TManifestFile File;
  TSCPictureEntry Entry;
  bool Upright = true;  // a JPEG photo's EXIF orientation is applied when it is stored
  int MaskIndexLine = 0, EnterSoundIndexLine = 0;  // where they were set; 0 when left at -1
};
struct TManifestMask {
  TManifestFile File;
  TSCMaskEntry Entry;
};
struct TManifestSound {
  TManifestFile File;
  TSCSoundEntry Entry;
};
struct TManifestMusic {
  TManifestFile File;
  TSCMusicEntry Entry;
};

struct TManifest {
  // The defaults, then the manifest's values. The writer fills the computed fields.
  TSCFixedSizeInfo Fixed;
  TSCVarSizeInfo Strings;
  TManifestFile Flash;
  TManifestFile Preview;
  TManifestFile Banner;
  TManifestFile ExitBanner;
  TManifestFile Logo;
  TManifestFile Background;
  std::vector<TManifestPicture> Pictures;
  std::vector<TManifestMask> Masks;
  std::vector<TManifestSound> Sounds;
  std::vector<TManifestMusic> Music;
};

// The values an authoring tool writes when the author sets nothing.
TSCFixedSizeInfo DefaultFixedSizeInfo();
TSCPictureEntry DefaultPictureEntry();
TManifest DefaultManifest();

// A file's format for a mask entry's MaskFormat, from its first bytes, else its extension.
// Throws TManifestError(line) when neither tells.
uint8_t DetectMaskFormat(const std::filesystem::path& file, int line);

// The number of the effect with this name, or nothing; lets effect lists name their effects.
using TEffectLookup = std::function<std::optional<int32_t>(std::string_view name)>;

// Reads a manifest; file paths are taken relative to `baseDir`. Without `effectByName`, effect
// lists take numbers only. Throws TManifestError.
TManifest ParseManifest(std::string_view text, const std::filesystem::path& baseDir,
                        const TEffectLookup& effectByName = {});
TManifest LoadManifest(const std::filesystem::path& manifestPath, const TEffectLookup& effectByName = {});

}  // namespace saver
