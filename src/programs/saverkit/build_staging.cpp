#include "programs/saverkit/build_staging.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "backends/codecs/png_file.h"
#include "draw/colour.h"
#include "draw/scale.h"
#include "package/display_values.h"
#include "pictures/bmp_file.h"
#include "pictures/codecs.h"
#include "pictures/picture_reader.h"
#include "programs/saverkit/photo_import.h"
#include "programs/saverkit/photo_reduce.h"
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

// What saverkit says of a picture it reduced.
std::string ReductionNote(const std::string& path, TPictureSize from, const TReduction& reduction,
                          const std::string& storedAs) {
  const TPictureSize to = reduction.Size;
  const std::string how = storedAs == "JPEG"  ? "stored again as JPEG at quality " + std::to_string(kReducedJpegQuality)
                          : storedAs == "PNG" ? "stored as PNG, without further loss"
                                              : "then converted";
  const std::string why = reduction.ToTheLimit
                              ? "the most the player shows, " + DescribePixelLimit(kMaxPicturePixels)
                              : "which still cover a " + std::to_string(kLargestScreenW) + " x " +
                                    std::to_string(kLargestScreenH) + " screen";
  return path + ": reduced from " + std::to_string(from.Width) + " x " + std::to_string(from.Height) + " to " +
         std::to_string(to.Width) + " x " + std::to_string(to.Height) + " pixels, " + why + " (" + how + ")";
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

std::filesystem::path TBuildStaging::Stage(const std::string& name) const { return FFolder / name; }

void TBuildStaging::StagePicture(TManifestPicture& picture, size_t index) {
  const std::string path = picture.File.Path.string();
  const bool ownSize = picture.Entry.SizeMode == int32_t(TSizeMode::OwnSizeCentred) ||
                       picture.Entry.SizeMode == int32_t(TSizeMode::OwnSizeRandom);
  if (IsConvertedPhotoExt(picture.Entry.Ext)) {
    // Stored as JPEG, or as PNG to keep its transparency.
    TBitmap32 photo = DecodeConvertedPhoto(picture.File.Path, picture.Entry.Ext);
    if (const std::optional<TReduction> reduction = ReducedSize(photo.Width(), photo.Height(), ownSize)) {
      FNotes.push_back(ReductionNote(path, TPictureSize{photo.Width(), photo.Height()}, *reduction, "converted"));
      photo = ScaleBitmap(photo, reduction->Size.Width, reduction->Size.Height);
    }
    const bool transparent = HasTransparency(photo);
    const std::filesystem::path copy = Stage("photo-" + std::to_string(index) + (transparent ? ".png" : ".jpg"));
    if (transparent)
      SavePng(photo, copy.string());
    else
      SaveJpeg(photo, copy);
    picture.File.Path = copy;
    picture.Entry.Ext = transparent ? ".png" : ".jpg";
    return;
  }
  // Media, metafiles and animations are stored as they are.
  if (IsVideoExt(picture.Entry.Ext) || IsFlashExt(picture.Entry.Ext) || IsMetafileExt(picture.Entry.Ext) ||
      IsGifExt(picture.Entry.Ext) || !IsPictureExtension(picture.Entry.Ext))
    return;
  const bool jpeg = IsJpegExt(picture.Entry.Ext);
  if (picture.Upright && jpeg) {
    const std::vector<uint8_t> bytes = ReadPictureFile(path);
    const int orientation = ReadJpegOrientation(bytes).value_or(1);
    if (orientation >= 2 && orientation <= 8) {
      const std::filesystem::path copy = Stage("upright-" + std::to_string(index) + ".jpg");
      WriteBytes(copy, MakeJpegUpright(bytes));
      picture.File.Path = copy;
    }
  }
  const TPictureSize full = ReadPictureSizeAs(picture.File.Path.string(), picture.Entry.Ext);
  const std::optional<TReduction> reduction = ReducedSize(full.Width, full.Height, ownSize);
  if (!reduction) return;
  const TBitmap32 reduced = DecodeReduced(picture.File.Path.string(), picture.Entry.Ext, reduction->Size);
  FNotes.push_back(ReductionNote(path, full, *reduction, jpeg ? "JPEG" : "PNG"));
  const std::filesystem::path copy = Stage("reduced-" + std::to_string(index) + (jpeg ? ".jpg" : ".png"));
  if (jpeg) {
    WriteBytes(copy, EncodeJpeg(reduced, kReducedJpegQuality, TJpegChroma::Half));
  } else {
    SavePng(reduced, copy.string());
    picture.Entry.Ext = ".png";
  }
  picture.File.Path = copy;
}

void TBuildStaging::StageLogo(TManifest& staged) {
  TManifestFile& logo = staged.Logo;
  if (logo.Path.empty()) return;
  const std::string ext = logo.Path.extension().string(), path = logo.Path.string();
  const bool converted = IsConvertedPhotoExt(ext);
  TBitmap32 picture = converted ? DecodeConvertedPhoto(logo.Path, ext) : LoadPictureAs(path, ext);
  const TColor key = staged.Fixed.LogoTransparentColor;
  if (IsNoneColor(key)) {
    if (HasTransparency(picture))
      FWarnings.push_back(path + ": its transparent parts show white, as LogoTransparentColor is none; set "
                          "LogoTransparentColor to a colour the logo does not use to leave them out");
    if (!converted) return;
  } else {
    // The player keys one colour and never blends the logo: a half-transparent pixel would be
    // mixed with the key colour first (a fringe of it around smooth edges). Each is made either
    // the key colour or its own colour, opaque.
    const TColor32 keyPixel = ColorToPixel(key) | 0xFF000000u;
    int64_t halfTransparent = 0;
    for (int32_t y = 0; y < picture.Height(); ++y) {
      TColor32* row = picture.ScanLine(y);
      for (int32_t x = 0; x < picture.Width(); ++x) {
        const uint32_t alpha = row[x] >> 24;
        if (alpha != 0 && alpha != 255) ++halfTransparent;
        row[x] = alpha >= 128 ? row[x] | 0xFF000000u : keyPixel;
      }
    }
    if (halfTransparent > 0)
      FNotes.push_back(path + ": " + std::to_string(halfTransparent) +
                       " half-transparent pixels are made opaque in their own colour or left out: with "
                       "LogoTransparentColor the player leaves out one colour and blends nothing, so no pixel is "
                       "mixed with that colour");
    else if (!converted)
      return;
  }
  const std::filesystem::path copy = Stage("logo.png");
  SavePng(picture, copy.string());
  logo.Path = copy;
  staged.Fixed.LogoExt = ".png";
}

void TBuildStaging::StageConvertedSingle(TManifestFile& file, std::string& ext, const std::string& name) {
  if (file.Path.empty() || !IsConvertedPhotoExt(file.Path.extension().string())) return;
  const TBitmap32 picture = DecodeConvertedPhoto(file.Path, file.Path.extension().string());
  const bool transparent = HasTransparency(picture);
  const std::filesystem::path copy = Stage(name + (transparent ? ".png" : ".jpg"));
  if (transparent)
    SavePng(picture, copy.string());
  else
    SaveJpeg(picture, copy);
  file.Path = copy;
  ext = transparent ? ".png" : ".jpg";
}

TManifest TBuildStaging::Prepare(const TManifest& manifest) {
  TManifest staged = manifest;
  // Each file's failure names the file as the manifest gave it, and its line.
  const auto named = [](const TManifestFile& file, const auto& stage) {
    const TManifestFile given = file;
    try {
      stage();
    } catch (const std::exception& error) {
      throw TManifestError(given.Line, given.Path.string() + ": " + error.what());
    }
  };
  for (size_t i = 0; i < staged.Pictures.size(); ++i)
    named(staged.Pictures[i].File, [&] { StagePicture(staged.Pictures[i], i); });
  named(staged.Logo, [&] { StageLogo(staged); });
  named(staged.Background, [&] { StageConvertedSingle(staged.Background, staged.Fixed.BackPictureExt, "background"); });
  named(staged.ExitBanner, [&] { StageConvertedSingle(staged.ExitBanner, staged.Fixed.ExitBannerExt, "exit-banner"); });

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
