/*
 * Rethrows any standard exception from LoadPng as TPictureError, keeping its message.
 */
#include "pictures/codecs.h"

namespace saver {

TBitmap32 LoadPngPicture(const std::string& path) {
  try {
    return LoadPng(path);
  } catch (const std::exception& e) {
    throw TPictureError(e.what());
  }
}

}  // namespace saver
