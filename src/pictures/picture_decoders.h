#pragma once
// The decoders a back end lends the picture readers: the formats that rest on a platform's
// libraries (JPEG, PNG, TIFF, GIF frames, metafiles). Bitmaps and icons are read by our own code
// everywhere, and the table of formats (picture_reader.cpp) says which decoder serves which
// extension; this is only where those decoders come from. A program installs its back end's table
// once at start-up, before the first picture is read (backends/codecs on Linux, the imaging
// component of backends/win32 on Windows). Every decoder throws TPictureError on any failure.
#include <cstdint>
#include <span>
#include <string>

#include "draw/bitmap32.h"
#include "pictures/gif_data.h"
#include "pictures/picture_reader.h"

namespace saver {

struct TPictureDecoders {
  // With a target size (both above 0) the JPEG decoder scales by 1/2, 1/4 or 1/8 in the DCT when
  // the picture will be shrunk at least that much to fit the target (JpegScaleDenominator of
  // codecs.h), giving ceil(width / n) x ceil(height / n) pixels; `fullSize` gets the header's size.
  TBitmap32 (*LoadJpeg)(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                        TPictureSize& fullSize);
  TPictureSize (*ReadJpegSize)(const std::string& path);
  TBitmap32 (*LoadPng)(const std::string& path);
  // A PNG held in memory (an icon's image).
  TBitmap32 (*DecodePng)(std::span<const uint8_t> data);
  TBitmap32 (*LoadTiff)(const std::string& path);
  TPictureSize (*ReadTiffSize)(const std::string& path);  // the first directory's
  // The whole file as gif_data.h describes it; TGifAnimation composes the frames. Refuses a
  // screen of no or absurd size, no frame, or a frame without any colour table.
  TGifData (*DecodeGif)(const std::string& path);
  // WMF and EMF drawn at the picture's own size in pixels on white (opaque).
  TBitmap32 (*LoadMetafile)(const std::string& path);
};

// The installed table. Throws TPictureError when no back end installed one.
const TPictureDecoders& PictureDecoders();
// Installs `decoders` (which must outlive every read); null takes them away again.
void SetPictureDecoders(const TPictureDecoders* decoders);

}  // namespace saver
