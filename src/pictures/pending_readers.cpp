// Readers still being written: until they land, such files are pictures that cannot be decoded.
#include "pictures/codecs.h"

namespace saver {

TBitmap32 LoadBmp(const std::string& path) { throw TPictureError("BMP reader pending: " + path); }
TBitmap32 LoadIco(const std::string& path) { throw TPictureError("ICO reader pending: " + path); }
TBitmap32 LoadTiff(const std::string& path) { throw TPictureError("TIFF reader pending: " + path); }

}  // namespace saver
