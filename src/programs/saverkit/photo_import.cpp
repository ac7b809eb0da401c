/*
 * Decodes WebP, HEIF-family and JPEG XL photos into 32-bit bitmaps and writes bitmaps out as JPEG.
 * DecodeConvertedPhoto picks a decoder by extension; each decoder gets the dimensions first,
 * passes them through CheckSize, and only then has the pixels decoded. All three ask their library
 * for 8-bit RGBA, so FromRgba is the one place where pixels change to the bitmap's layout.
 * HasTransparency and the JPEG functions work on the finished bitmap. Failures are reported as
 * std::runtime_error.
 */
#include "programs/saverkit/photo_import.h"

#include <jxl/decode.h>
#include <libheif/heif.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "pictures/codecs.h"
#include "slideshow/item_kind.h"

namespace saver {
namespace {

// Large enough for any photo, small enough that a lying header cannot exhaust memory.
constexpr uint64_t kMaxPhotoPixels = uint64_t(1) << 28;

// The limit is 268,435,456 pixels: 16384 by 16384 just passes, and one more column is refused. The
// 64-bit parameters keep the product of two 32-bit sides from wrapping round and slipping under
// the limit.
void CheckSize(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0 || width * height > kMaxPhotoPixels) throw std::runtime_error("picture too large or empty");
}

// RGBA bytes, rows `stride` apart, into the bitmap's pixels.
TBitmap32 FromRgba(const uint8_t* rgba, int32_t width, int32_t height, size_t stride) {
  TBitmap32 picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    // Rows are found by stride and not by width, because a decoder may pad them; the padding after
    // the last pixel is never read.
    const uint8_t* row = rgba + size_t(y) * stride;
    TColor32* out = picture.ScanLine(y);
    for (int32_t x = 0; x < width; ++x, row += 4) out[x] = Color32(row[0], row[1], row[2], row[3]);
  }
  return picture;
}

TBitmap32 DecodeWebp(const std::vector<uint8_t>& data) {
  int width = 0, height = 0;
  // Reads only the header, so the size can be checked before WebPDecodeRGBA allocates the whole
  // picture.
  if (!WebPGetInfo(data.data(), data.size(), &width, &height)) throw std::runtime_error("not a WebP file");
  CheckSize(uint64_t(width), uint64_t(height));
  uint8_t* rgba = WebPDecodeRGBA(data.data(), data.size(), &width, &height);
  if (!rgba) throw std::runtime_error("WebP cannot be decoded (truncated or damaged)");
  // WebPDecodeRGBA returns rows without padding, so the stride is four bytes a pixel. FromRgba
  // copies them, which is why the library's buffer can be freed straight after.
  TBitmap32 picture = FromRgba(rgba, width, height, size_t(width) * 4);
  WebPFree(rgba);
  return picture;
}

// HEIC and AVIF share their container: libheif decodes both and applies the rotation and mirror
// the file records.
TBitmap32 DecodeHeif(const std::filesystem::path& path) {
  // The context, handle and image each get an owner as soon as they exist, so a throw at a later
  // step releases what was made. They are destroyed in reverse order: image, handle, then context.
  std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
  heif_error error = heif_context_read_from_file(context.get(), path.string().c_str(), nullptr);
  if (error.code != heif_error_Ok) throw std::runtime_error(std::string("cannot be read: ") + error.message);
  heif_image_handle* rawHandle = nullptr;
  // A container can hold several images; only the one marked as primary is imported.
  error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
  if (error.code != heif_error_Ok) throw std::runtime_error(std::string("no picture in it: ") + error.message);
  std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, heif_image_handle_release);
  // The handle knows the size before any pixels are decoded, so an oversized picture is refused
  // ahead of the costly step.
  CheckSize(uint64_t(heif_image_handle_get_width(handle.get())), uint64_t(heif_image_handle_get_height(handle.get())));
  heif_image* rawImage = nullptr;
  error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
  if (error.code != heif_error_Ok) throw std::runtime_error(std::string("cannot be decoded: ") + error.message);
  std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
  // libheif chooses the row length itself and reports it here; it can be larger than four times
  // the width.
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!plane) throw std::runtime_error("cannot be decoded: no pixels");
  return FromRgba(plane, heif_image_get_width(image.get(), heif_channel_interleaved),
                  heif_image_get_height(image.get(), heif_channel_interleaved), size_t(stride));
}

// Drives the decoder as a loop of events: basic info brings the size check, then the decoder asks
// for an output buffer, then it reports a full image and the bitmap is returned. Each other status
// ends in a throw, including an end of the file before an image was complete.
TBitmap32 DecodeJxl(const std::vector<uint8_t>& data) {
  std::unique_ptr<JxlDecoder, decltype(&JxlDecoderDestroy)> decoder(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS)
    throw std::runtime_error("the JPEG XL decoder cannot start");
  JxlDecoderSetInput(decoder.get(), data.data(), data.size());
  // The whole file is handed over at once and the input closed, so a later request for more input
  // can only mean that the file is cut short.
  JxlDecoderCloseInput(decoder.get());
  // Four 8-bit channels with an alignment of 0, which means rows without padding; the stride
  // passed to FromRgba relies on that.
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  JxlBasicInfo info{};
  std::vector<uint8_t> rgba;
  for (;;) {
    switch (JxlDecoderProcessInput(decoder.get())) {
      case JXL_DEC_BASIC_INFO:
        if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
          throw std::runtime_error("not a JPEG XL file");
        CheckSize(info.xsize, info.ysize);  // the size as shown, orientation applied
        break;
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        size_t size = 0;
        if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS)
          throw std::runtime_error("JPEG XL cannot be decoded");
        // The size check has already run, as basic info comes before this request, so the
        // allocation is bounded. The decoder keeps a pointer into this vector and fills it during
        // later calls, so the vector must not be resized until the image is complete.
        rgba.resize(size);
        if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, rgba.data(), rgba.size()) != JXL_DEC_SUCCESS)
          throw std::runtime_error("JPEG XL cannot be decoded");
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        // Returns at the first full image, so an animation gives its first frame.
        return FromRgba(rgba.data(), int32_t(info.xsize), int32_t(info.ysize), size_t(info.xsize) * 4);
      case JXL_DEC_NEED_MORE_INPUT:
        throw std::runtime_error("truncated");
      case JXL_DEC_ERROR:
        throw std::runtime_error("not a JPEG XL file, or damaged");
      default:
        throw std::runtime_error("JPEG XL cannot be decoded");
    }
  }
}

}  // namespace

bool IsConvertedPhotoExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  // Both sides go through UpperExtension, so the lower-case list matches ".HEIC" and ".heic"
  // alike.
  for (std::string_view converted : kConvertedPhotoExtensions)
    if (u == UpperExtension(std::string(converted))) return true;
  return false;
}

TBitmap32 DecodeConvertedPhoto(const std::filesystem::path& path, const std::string& ext) {
  const std::string u = UpperExtension(ext);
  if (u == ".WEBP") return DecodeWebp(ReadPictureFile(path.string()));
  if (u == ".JXL") return DecodeJxl(ReadPictureFile(path.string()));
  // Whatever is neither WebP nor JPEG XL goes to libheif, so callers should ask
  // IsConvertedPhotoExt first. The extension alone decides, not the file's content.
  return DecodeHeif(path);
}

bool HasTransparency(const TBitmap32& picture) {
  // Alpha is the top byte of a pixel. The scan stops at the first one below 0xFF, so only an
  // opaque picture is read to its end; an empty one counts as opaque.
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const TColor32* row = picture.ScanLine(y);
    for (int32_t x = 0; x < picture.Width(); ++x)
      if ((row[x] >> 24) != 0xFF) return true;
  }
  return false;
}

std::vector<uint8_t> EncodeJpeg(const TBitmap32& picture, int quality, TJpegChroma chroma) {
  std::unique_ptr<void, decltype(&tjDestroy)> encoder(tjInitCompress(), tjDestroy);
  const int subsampling = chroma == TJpegChroma::Grey ? TJSAMP_GRAY : chroma == TJpegChroma::Full ? TJSAMP_444 : TJSAMP_420;
  // A null pointer lets TurboJPEG allocate the output itself, so it has to be released with tjFree
  // on both the failing and the normal path.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The pixels are B, G, R, A in memory.
  if (!encoder || tjCompress2(encoder.get(), reinterpret_cast<const unsigned char*>(picture.ScanLine(0)), picture.Width(),
                              0, picture.Height(), TJPF_BGRA, &out, &size, subsampling, quality, TJFLAG_ACCURATEDCT) != 0) {
    tjFree(out);
    throw std::runtime_error(std::string("JPEG cannot be encoded: ") + tjGetErrorStr2(encoder.get()));
  }
  std::vector<uint8_t> bytes(out, out + size);
  tjFree(out);
  return bytes;
}

void SaveJpeg(const TBitmap32& picture, const std::filesystem::path& path) {
  // Encoding comes before the file is opened, so a picture that cannot be encoded does not empty a
  // file already at that path.
  const std::vector<uint8_t> bytes = EncodeJpeg(picture, 92, TJpegChroma::Half);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // The flush pushes buffered bytes out while the result can still be checked; a full disk might
  // otherwise show up only in the destructor, which reports nothing.
  if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !file.flush())
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace saver
