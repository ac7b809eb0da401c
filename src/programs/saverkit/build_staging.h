#pragma once
// The files `saverkit build` makes on the way to a package: photos of newer formats converted,
// JPEG photos turned upright, photos far larger than a screen needs reduced (photo_reduce.h), a
// logo with half-transparent pixels keyed for its transparent colour, and the preview picture
// when the manifest gives none. They live in a private temporary folder for as long as the
// staging object does.
#include <filesystem>
#include <string>
#include <vector>

#include "package/manifest.h"

namespace saver {

// The size of the preview window of a settings dialog.
inline constexpr int32_t kPreviewWidth = 152, kPreviewHeight = 112;

class TBuildStaging {
 public:
  TBuildStaging();
  ~TBuildStaging();
  TBuildStaging(const TBuildStaging&) = delete;
  TBuildStaging& operator=(const TBuildStaging&) = delete;

  // The manifest to build from: the files that need it point at their staged copies, and a
  // preview is made from the first picture when none is given. Throws TManifestError naming the
  // file (as the manifest gave it) when one cannot be staged.
  TManifest Prepare(const TManifest& manifest);
  // The private folder, for other files made on the way.
  const std::filesystem::path& Folder() const { return FFolder; }

  // What the staging did that the author should know (a photo reduced, a logo keyed), and what
  // the author probably did not mean.
  const std::vector<std::string>& Notes() const { return FNotes; }
  const std::vector<std::string>& Warnings() const { return FWarnings; }

 private:
  std::filesystem::path Stage(const std::string& name) const;
  void StagePicture(TManifestPicture& picture, size_t index);
  void StageLogo(TManifest& staged);
  void StageConvertedSingle(TManifestFile& file, std::string& ext, const std::string& name);
  std::filesystem::path FFolder;
  std::vector<std::string> FNotes, FWarnings;
};

}  // namespace saver
