#include "slideshow/item_pictures.h"

#include "pictures/picture_reader.h"
#include "text/file_names.h"

namespace saver {

TBitmap32 LoadPictureItem(const TPackage& package, IWorkFolder& folder, const TItemSource& item,
                          const std::string& fileName) {
  // Only the picture types the player reads reach the disk: an extension chosen by the package
  // never names a work file a program of the system would run or open.
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || !IsPictureExtension(fileName.substr(dot)))
    throw TPictureError("no picture type: " + fileName);
  const std::string path = GetWorkFolder(folder) + fileName;
  try {
    if (!ExtractItem(package, item, path)) throw TExtractError();
    TBitmap32 picture = LoadPicture(path);
    RemoveFileQuietly(path);
    return picture;
  } catch (...) {
    RemoveFileQuietly(path);
    throw;
  }
}

}  // namespace saver
