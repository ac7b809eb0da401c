#pragma once
// The single-format readers behind LoadPicture. Each throws TPictureError on any failure.
#include <string>

#include "draw/bitmap32.h"
#include "pictures/picture_reader.h"

namespace saver {

// JPEG through libjpeg-turbo. With a target size (both above 0) the decoder scales by 1/2, 1/4 or
// 1/8 in the DCT when the picture will be shrunk at least that much to fit the target.
TBitmap32 LoadJpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                   TPictureSize& fullSize);
TPictureSize ReadJpegSize(const std::string& path);
TBitmap32 LoadPngPicture(const std::string& path);
TBitmap32 LoadBmp(const std::string& path);
TBitmap32 LoadIco(const std::string& path);
TBitmap32 LoadTiff(const std::string& path);

}  // namespace saver
