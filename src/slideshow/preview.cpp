// The preview inside a host window: the package's preview picture, stretched over the window.

#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "slideshow/item_pictures.h"
#include "slideshow/slideshow.h"

namespace saver {

void TSlideshow::LoadPreviewImage() {
  // The preview needs nothing of the package but its preview picture: the tail is read as at
  // start, and a missing or damaged package leaves the window black.
  if (!FPlatform.WorkFolder) return;
  try {
    const TPackage package = ReadPackageTail(FPackage.FilePath);
    if (package.Fixed.PreviewSize <= 0) return;
    const TBitmap32 picture =
        LoadPictureItem(package, *FPlatform.WorkFolder, PreviewSource(package), std::string(kWorkFilePreview));
    IMainWindow& form = FPlatform.Windows->MainWindow();
    ISurface& surface = form.Surface();
    const TRect area = form.Bounds();
    surface.SetSize(area.Width(), area.Height());
    surface.Bitmap().DrawScaled(surface.Bitmap().BoundsRect(), picture.BoundsRect(), picture);
    surface.Repaint();
  } catch (...) {
  }
}

}  // namespace saver
