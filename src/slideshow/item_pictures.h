#pragma once
// A picture item of the package read the way every item is: copied out into its work file,
// decoded, and the work file removed again at once, whether the picture could be read or not.
#include <string>

#include "draw/bitmap32.h"
#include "package/item_access.h"
#include "package/package_reader.h"
#include "platform/work_folder.h"

namespace saver {

// Throws TPictureError when the item is no picture the player reads (its work file's name, with
// the package's extension, names no picture type: nothing is written then) or cannot be decoded,
// and TExtractError when it cannot be copied.
TBitmap32 LoadPictureItem(const TPackage& package, IWorkFolder& folder, const TItemSource& item,
                          const std::string& fileName);

}  // namespace saver
