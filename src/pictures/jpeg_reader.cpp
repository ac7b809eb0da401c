// JPEG pictures through libjpeg-turbo. A damaged file ends decoding through the error manager's
// jump, never through the library's default exit.
#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "pictures/codecs.h"

namespace saver {

namespace {

// Decodes JPEG files into 32-bit bitmaps, or reads only their header size. Both entry points point
// the library at a TJpegError, and OnJpegError casts the library's manager pointer back to it,
// which works only while Manager stays the first member. A fatal error formats its text into
// Message, jumps back to the caller's setjmp, and leaves as a TPictureError once the decompressor
// is destroyed.
struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX] = {};
};

// The library requires this handler not to return. The message is formatted before the jump, while
// the state it describes is still intact.
void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  info->err->format_message(info, error->Message);
  std::longjmp(error->Jump, 1);
}

// Drops warnings and traces, so damage the library can recover from does not stop decoding.
void OnJpegMessage(j_common_ptr, int) {}

struct TFileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// The largest DCT reduction (1, 2, 4 or 8) that still leaves the picture at least as large as
// its fit into the target.
int ScaleDenominator(int32_t w, int32_t h, int32_t targetW, int32_t targetH) {
  if (targetW <= 0 || targetH <= 0 || w <= 0 || h <= 0) return 1;
  double fit = std::min(double(targetW) / w, double(targetH) / h);
  // For 4000 x 3000 into 1000 x 1000, fit is 0.25: the tests give 0.5, 1.0 and then 2.0, so the
  // result is 4 and the picture decodes to 1000 x 750.
  int denom = 1;
  while (denom < 8 && fit * (denom * 2) <= 1.0) denom *= 2;
  return denom;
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
  TBitmap32 result;
  // Objects with destructors live outside the jump's reach.
  std::vector<uint8_t> row;
  // Must be armed before the first library call that can fail. Zeroed info lets the destroy call
  // work even if creation itself failed.
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    throw TPictureError(std::string("JPEG cannot be decoded: ") + error.Message);
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_read_header(&info, TRUE);
  fullSize = TPictureSize{int32_t(info.image_width), int32_t(info.image_height)};
  // The limit is 268,435,456 pixels of the full size, even when a reduced decode is wanted. This
  // throw bypasses the branch above, so it destroys the decompressor itself.
  if (uint64_t(info.image_width) * info.image_height > (uint64_t(1) << 28)) {
    jpeg_destroy_decompress(&info);
    throw TPictureError("JPEG too large: " + path);
  }
  info.scale_num = 1;
  info.scale_denom = unsigned(ScaleDenominator(fullSize.Width, fullSize.Height, targetWidth, targetHeight));
  info.out_color_space = JCS_EXT_BGRA;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  // The output size is settled only once decompression has started, with the scale applied.
  result.SetSize(int32_t(info.output_width), int32_t(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(result.ScanLine(int32_t(info.output_scanline)))};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  result.ResetAlpha(255);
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

}  // namespace saver
