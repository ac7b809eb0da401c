#pragma once
// The picture readers, chosen by file extension (compared without regard to case) from one table
// of formats (picture_reader.cpp):
//   bmp, rle, dib: Windows bitmaps (1, 4, 8, 16, 24, 32 bits; RLE4 and RLE8 compressed)
//   ico: icons (the largest image)
//   jpg, jpeg, jpe, jfif: JPEG
//   png: PNG
//   tif, tiff, fax: TIFF
//   gif: GIF, first frame (TGifAnimation gives every frame)
//   wmf, emf: Windows metafiles, drawn by the system's GDI on Windows. No maintained library
//     turns them into pixels elsewhere: there the reader throws, and such items are skipped like
//     any picture that cannot be decoded.
// Bitmaps and icons are read by our own code; the other formats by the decoders the program
// installed (picture_decoders.h): libjpeg-turbo, libpng, libtiff and giflib on Linux, the
// system's imaging component on Windows, with the same results.
// Any failure (unknown extension, missing, corrupt or truncated file) throws TPictureError: the
// caller skips the item. An unknown extension's message names it. A reader never crashes or hangs on bad data.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "draw/bitmap32.h"

namespace saver {

class TPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPictureSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// The extensions the readers take, lower-case with their dot.
inline constexpr std::array<std::string_view, 15> kPictureExtensions = {
    ".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".gif", ".bmp", ".rle", ".dib", ".ico", ".tif", ".tiff", ".fax",
    ".wmf", ".emf"};

// True when some reader takes files of this extension (with or without the dot).
bool IsPictureExtension(const std::string& ext);

// Decodes the whole picture at full size. Pixels carry the picture's alpha (opaque where the
// format has none).
TBitmap32 LoadPicture(const std::string& path);

// Decodes the whole picture with the reader of extension `ext` (with or without the dot), whatever
// the file's own name says: a package item is read by the extension its entry records.
TBitmap32 LoadPictureAs(const std::string& path, const std::string& ext);

// The picture's full size as its header gives it, without decoding the pixels.
TPictureSize ReadPictureSize(const std::string& path);
// The same, read as extension `ext` (with or without the dot) says.
TPictureSize ReadPictureSizeAs(const std::string& path, const std::string& ext);

// Decodes for display in a target of at most `targetWidth` x `targetHeight`: a reader that can
// decode at a reduced scale (JPEG's DCT scaling by 1/2, 1/4, 1/8) does so when the picture will be
// shrunk at least that much on both axes, so the result still covers the target; others decode
// at full size. `fullSize` receives the header's size, which every geometry must be computed
// from. A picture shown at its own size (not shrunk to the target) needs LoadPicture instead.
TBitmap32 LoadPictureForTarget(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                               TPictureSize& fullSize);

}  // namespace saver
