#pragma once
// The picture decoders of the Windows player: the system's imaging component, and GDI for
// metafiles. They give the pixels the Linux libraries give (the rules of pictures/codecs.h).
//
// Implements (pictures/picture_decoders.h):
//  [x] JPEG, reduced for a target by averaging blocks as the DCT scaling of libjpeg-turbo would
//  [x] PNG from a file or from memory (an icon's image), sizes refused before the component sees them
//  [x] TIFF: the first frame, turned by its orientation, colour rounded through alpha
//  [x] GIF frames with their places, delays, disposals and transparency, within the frame budget
//  [x] WMF and EMF drawn through GDI at their own size on white
#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture_decoders.h"

namespace saver {

namespace wic {

TBitmap32 LoadJpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight, TPictureSize& fullSize);
TPictureSize ReadJpegSize(const std::string& path);
TBitmap32 LoadPngPicture(const std::string& path);
TBitmap32 DecodePng(std::span<const uint8_t> data);
TBitmap32 LoadTiff(const std::string& path);
TPictureSize ReadTiffSize(const std::string& path);
TGifData DecodeGif(const std::string& path);
TBitmap32 LoadMetafile(const std::string& path);

}  // namespace wic

// The table of those decoders, for SetPictureDecoders.
inline constexpr TPictureDecoders kWicPictureDecoders = {
    wic::LoadJpeg, wic::ReadJpegSize, wic::LoadPngPicture, wic::DecodePng,
    wic::LoadTiff, wic::ReadTiffSize, wic::DecodeGif,      wic::LoadMetafile,
};

}  // namespace saver
