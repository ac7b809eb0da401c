// F2: the picture on screen becomes the desktop's wallpaper, as stored in the package (its own
// size, without background, mask, logo or caption), kept as a Windows bitmap file where the
// platform keeps it, stretched when the "Stretch" setting stretches pictures, centred otherwise.
#include <cctype>
#include <filesystem>

#include "package/item_access.h"
#include "pictures/bmp_file.h"
#include "pictures/picture_reader.h"
#include "platform/desktop.h"
#include "platform/font.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "slideshow/slideshow.h"
#include "text/file_names.h"

namespace saver {

namespace {

constexpr std::string_view kWallpaperNotice = "Setting this picture as wallpaper";
// The bitmap canvas's own font, as the notice is written with it.
const TFontSpec kCanvasFont{"Tahoma", 8, 0};
constexpr int32_t kStretchMode = 1;

bool IsBmpExtension(std::string ext) {
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bmp";
}

}  // namespace

void TSlideshow::SetCurrentImageAsWallpaper() {
  if (CurrentPicture < 0 || size_t(CurrentPicture) >= FPackage.Pictures.size()) return;
  if (!FPlatform.Desktop || !FPlatform.WorkFolder) return;
  ISurface& surface = MainSurface();
  if (FPlatform.Fonts)
    FPlatform.Fonts->RenderText(surface.Bitmap(), 100, 200, kWallpaperNotice, kCanvasFont, kBlack32, false);
  surface.Repaint();

  const TSCPictureEntry& entry = FPackage.Pictures[size_t(CurrentPicture)];
  const std::string work = GetWorkFolder(*FPlatform.WorkFolder) + WallpaperFileName(entry);
  const std::string wallpaper = FPlatform.Desktop->WallpaperFile();
  // The new picture is written beside the wallpaper and takes its place only when complete: a
  // full disk leaves the desktop its old picture, never a cut one.
  const std::string fresh = wallpaper + ".new";
  try {
    if (!ExtractItem(FPackage, PictureSource(FPackage, entry), work)) throw TExtractError();
    if (IsBmpExtension(entry.Ext)) {
      // A bitmap is the wallpaper as it is.
      std::filesystem::copy_file(PathFromUtf8(work), PathFromUtf8(fresh),
                                 std::filesystem::copy_options::overwrite_existing);
    } else {
      SaveBmp(LoadPicture(work), fresh);
    }
    std::filesystem::rename(PathFromUtf8(fresh), PathFromUtf8(wallpaper));
  } catch (...) {
    RemoveFileQuietly(work);
    RemoveFileQuietly(fresh);
    throw;
  }
  RemoveFileQuietly(work);
  FPlatform.Desktop->ApplyWallpaper(wallpaper, FSettings.Stretch == kStretchMode);
}

}  // namespace saver
