#include "programs/saverkit/build_staging.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "backends/codecs/png_file.h"
#include "draw/colour.h"
#include "pictures/bmp_file.h"
#include "pictures/codecs.h"
#include "pictures/picture_reader.h"
#include "programs/saverkit/photo_import.h"
#include "programs/saverkit/photo_upright.h"
#include "slideshow/fitting.h"
#include "slideshow/item_kind.h"

namespace saver {
namespace {

bool IsJpegExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  return u == ".JPG" || u == ".JPEG" || u == ".JPE" || u == ".JFIF";
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !out.flush())
    throw std::runtime_error("cannot write " + path.string());
}

// The first picture fitted into the preview window over the package's first background colour.
TBitmap32 PreviewOf(const TBitmap32& picture, TColor background) {
  TBitmap32 preview(kPreviewWidth, kPreviewHeight);
  preview.Clear(ColorToPixel(IsNoneColor(background) ? 0 : background));
  if (picture.Empty()) return preview;
  TBitmap32 source = picture;  // a transparent picture shows the background through
  source.DrawMode = TDrawMode::dmBlend;
  // Fitted as the saver's size mode 0 fits pictures to its screen.
  preview.DrawScaled(FitRect(kPreviewWidth, kPreviewHeight, picture.Width(), picture.Height()), source.BoundsRect(),
                     source);
  return preview;
}

}  // namespace

TBuildStaging::TBuildStaging() {
  std::random_device seed;
  std::mt19937_64 random((uint64_t(seed()) << 32) ^ seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && FFolder.empty(); ++attempt) {
    const std::filesystem::path candidate = base / ("saverkit-" + std::to_string(random() % 1000000000000ull));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
      FFolder = candidate;
    }
  }
  if (FFolder.empty()) throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TBuildStaging::~TBuildStaging() {
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

TManifest TBuildStaging::Prepare(const TManifest& manifest) {
  TManifest staged = manifest;
  for (size_t i = 0; i < staged.Pictures.size(); ++i) {
    TManifestPicture& picture = staged.Pictures[i];
    if (IsConvertedPhotoExt(picture.Entry.Ext)) {
      // Stored as JPEG, or as PNG to keep its transparency.
      TBitmap32 photo;
      try {
        photo = DecodeConvertedPhoto(picture.File.Path, picture.Entry.Ext);
      } catch (const std::exception& error) {
        throw TManifestError(picture.File.Line, picture.File.Path.string() + ": " + error.what());
      }
      const bool transparent = HasTransparency(photo);
      const std::filesystem::path copy = FFolder / ("photo-" + std::to_string(i) + (transparent ? ".png" : ".jpg"));
      if (transparent)
        SavePng(photo, copy.string());
      else
        SaveJpeg(photo, copy);
      picture.File.Path = copy;
      picture.Entry.Ext = transparent ? ".png" : ".jpg";
      continue;
    }
    if (!picture.Upright || !IsJpegExt(picture.Entry.Ext)) continue;
    const std::vector<uint8_t> bytes = ReadPictureFile(picture.File.Path.string());
    const int orientation = ReadJpegOrientation(bytes).value_or(1);
    if (orientation < 2 || orientation > 8) continue;
    std::vector<uint8_t> upright;
    try {
      upright = MakeJpegUpright(bytes);
    } catch (const std::exception& error) {
      throw TManifestError(picture.File.Line, picture.File.Path.string() + ": " + error.what());
    }
    const std::filesystem::path copy = FFolder / ("upright-" + std::to_string(i) + ".jpg");
    WriteBytes(copy, upright);
    picture.File.Path = copy;
  }

  if (staged.Preview.Path.empty()) {
    for (const TManifestPicture& picture : staged.Pictures) {
      // Media and metafiles have no picture saverkit can draw.
      if (IsVideoExt(picture.Entry.Ext) || IsFlashExt(picture.Entry.Ext) || IsMetafileExt(picture.Entry.Ext)) continue;
      const TBitmap32 decoded = LoadPictureAs(picture.File.Path.string(), picture.Entry.Ext);
      const std::filesystem::path preview = FFolder / "preview.bmp";
      SaveBmp(PreviewOf(decoded, staged.Fixed.BackColor1), preview.string());
      staged.Preview.Path = preview;
      staged.Preview.Packed = false;
      break;
    }
  }
  return staged;
}

}  // namespace saver
