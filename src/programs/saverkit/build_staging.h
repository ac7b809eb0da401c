#pragma once
// The files `saverkit build` makes on the way to a package: JPEG photos turned upright, and the
// preview picture when the manifest gives none. They live in a private temporary folder for as
// long as the staging object does.
#include <filesystem>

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

  // The manifest to build from: pictures that need it point at their upright copies, and a
  // preview is made from the first picture when none is given. Throws TManifestError naming the
  // file when a photo cannot be turned.
  TManifest Prepare(const TManifest& manifest);
  // The private folder, for other files made on the way.
  const std::filesystem::path& Folder() const { return FFolder; }

 private:
  std::filesystem::path FFolder;
};

}  // namespace saver
