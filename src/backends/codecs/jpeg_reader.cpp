// JPEG pictures through libjpeg-turbo. A damaged file ends decoding through the error manager's
// jump, never through the library's default exit. libjpeg treats a truncated or corrupt entropy
// stream as a warning and pads the picture with grey; such a picture is rejected like any other
// undecodable one, while harmless warnings (stray bytes between markers, unusual version fields)
// are ignored.
#include "backends/codecs/library_decoders.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "pictures/codecs.h"

namespace saver::codecs {

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void Abort(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  info->err->format_message(info, error->Message);
  std::longjmp(error->Jump, 1);
}

void OnJpegError(j_common_ptr info) { Abort(info); }

// Warnings that mean pixels were lost or made up.
bool LosesData(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

void OnJpegMessage(j_common_ptr info, int level) {
  if (level < 0 && LosesData(info->err->msg_code)) Abort(info);
}

struct TFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// Ink amounts to screen colour; `inverted` as Adobe's writers store them (255 is no ink).
void CmykRowToBgra(const uint8_t* cmyk, TColor32* out, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, cmyk += 4) {
    uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[x] = InvertedCmykToColor32(c, m, y, k);
  }
}

}  // namespace

TBitmap32 LoadJpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                   TPictureSize& fullSize) {
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw TPictureError("cannot open " + path);
  jpeg_decompress_struct info{};
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = OnJpegError;
  error.Manager.emit_message = OnJpegMessage;
  // Objects with destructors live outside the jump's reach; those the jump skips over are only
  // assigned, never constructed, after setjmp.
  TBitmap32 result;
  std::unique_ptr<uint8_t[]> cmykRow;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    throw TPictureError(std::string("JPEG cannot be decoded: ") + error.Message);
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  // The library's own buffers (the whole picture's coefficients for a progressive one) stay
  // within what the largest bitmap may take.
  info.mem->max_memory_to_use = long(PictureLimit() * 4);
  jpeg_read_header(&info, TRUE);
  const TPictureSize header{int32_t(info.image_width), int32_t(info.image_height)};
  info.scale_num = 1;
  info.scale_denom = unsigned(JpegScaleDenominator(header.Width, header.Height, targetWidth, targetHeight));
  jpeg_calc_output_dimensions(&info);
  if (uint64_t(info.image_width) * info.image_height > kMaxJpegPixels) {
    jpeg_destroy_decompress(&info);
    throw TooLargeError("JPEG", info.image_width, info.image_height, kMaxJpegPixels);
  }
  if (uint64_t(info.output_width) * info.output_height > PictureLimit()) {
    jpeg_destroy_decompress(&info);
    // Shown at its own size (a reduced decode never makes this many).
    throw TooLargeError("JPEG", info.image_width, info.image_height, PictureLimit());
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // libjpeg-turbo fills the fourth byte of BGRA output with 255: the picture is opaque as decoded.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  result.SetSize(int32_t(info.output_width), int32_t(info.output_height));
  if (cmyk) cmykRow.reset(new uint8_t[size_t(info.output_width) * 4]);
  while (info.output_scanline < info.output_height) {
    TColor32* out = result.ScanLine(int32_t(info.output_scanline));
    JSAMPROW rows[1] = {cmyk ? cmykRow.get() : reinterpret_cast<JSAMPROW>(out)};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    if (cmyk) CmykRowToBgra(cmykRow.get(), out, info.output_width, info.saw_Adobe_marker);
  }
  if (info.output_scanline < info.output_height) {
    jpeg_destroy_decompress(&info);
    throw TPictureError("JPEG data ends early: " + path);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fullSize = header;
  return result;
}

TPictureSize ReadJpegSize(const std::string& path) {
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw TPictureError("cannot open " + path);
  jpeg_decompress_struct info{};
  TJpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = OnJpegError;
  error.Manager.emit_message = OnJpegMessage;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    throw TPictureError(std::string("JPEG cannot be read: ") + error.Message);
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_read_header(&info, TRUE);
  TPictureSize size{int32_t(info.image_width), int32_t(info.image_height)};
  jpeg_destroy_decompress(&info);
  return size;
}

}  // namespace saver::codecs
