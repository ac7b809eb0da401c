#pragma once
// The picture decoders of the open libraries: the Linux player's, saverkit's and the headless
// back end's.
//
// Implements (pictures/picture_decoders.h):
//  [x] JPEG through libjpeg-turbo, reduced in the DCT for a target; CMYK and YCCK as inverted ink
//  [x] PNG through libpng's simplified API, from a file or from memory (an icon's image)
//  [x] TIFF through libtiff's RGBA interface: the first directory, turned by its orientation
//  [x] GIF frames through giflib, within the frame budget of the file's bytes
//  [ ] metafiles: no maintained library turns WMF or EMF records into pixels, so such pictures
//      are refused like any that cannot be decoded
// Beside them, PNG and animated PNG writing for the tools (png_file.h, apng_file.h).
#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture_decoders.h"

namespace saver {

namespace codecs {

TBitmap32 LoadJpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight, TPictureSize& fullSize);
TPictureSize ReadJpegSize(const std::string& path);
TBitmap32 LoadPngPicture(const std::string& path);
TBitmap32 DecodePng(std::span<const uint8_t> data);
TBitmap32 LoadTiff(const std::string& path);
TPictureSize ReadTiffSize(const std::string& path);
TGifData DecodeGif(const std::string& path);
TBitmap32 LoadMetafile(const std::string& path);

}  // namespace codecs

// The table of those decoders, for SetPictureDecoders.
inline constexpr TPictureDecoders kLibraryPictureDecoders = {
    codecs::LoadJpeg, codecs::ReadJpegSize, codecs::LoadPngPicture, codecs::DecodePng,
    codecs::LoadTiff, codecs::ReadTiffSize, codecs::DecodeGif,      codecs::LoadMetafile,
};

}  // namespace saver
