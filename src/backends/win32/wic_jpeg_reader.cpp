// JPEG pictures through the imaging component, with the sizes and colours of the other platforms'
// reader (codecs.h). The reduced decode that other platforms get from DCT scaling is made by
// reading the picture a band of rows at a time and averaging whole blocks of it, which is what
// DCT scaling approximates; memory stays at the reduced size plus one band. CMYK pixels are
// converted here by the shared rule rather than by the component's converter, so that they come
// out as on the other platforms. Sizes are read from the file's own markers before the component
// sees it: some decoders decode the whole picture as soon as they open it, before a size could be
// refused.
#include "backends/win32/wic_decoders.h"

#include <algorithm>
#include <fstream>

#include "backends/win32/wic_support.h"
#include "pictures/codecs.h"
#include "text/file_names.h"

namespace saver::wic {

namespace {

using wic::ComPtr;

// The pixels of a decoded JPEG as BGRA rows, read a band at a time.
class TJpegRows {
 public:
  TJpegRows(wic::TWicReader& reader, IWICBitmapSource* source, const std::string& path) : FPath(path) {
    // The caller has checked the size; read in bands, the picture may be reduced as it is read.
    UINT width = 0, height = 0;
    wic::Check(source->GetSize(&width, &height), "no size", path);
    if (width == 0 || height == 0 || uint64_t(width) * height > kMaxJpegPixels)
      throw TPictureError("JPEG too large or empty: " + path);
    FSize = TPictureSize{int32_t(width), int32_t(height)};
    WICPixelFormatGUID format{};
    wic::Check(source->GetPixelFormat(&format), "unknown pixel format", path);
    // The decoder gives CMYK as ink amounts (255 is full ink), whatever the file stored.
    FCmyk = format == GUID_WICPixelFormat32bppCMYK;
    FSource = FCmyk ? ComPtr<IWICBitmapSource>(source)
                    : reader.Converted(source, GUID_WICPixelFormat32bppBGRA, path);
  }

  TPictureSize Size() const { return FSize; }

  void Read(int32_t top, int32_t rows, TColor32* out) {
    wic::CopyRows(FSource.Get(), FSize.Width, top, rows, out, FPath);
    if (!FCmyk) return;
    const size_t count = size_t(FSize.Width) * size_t(rows);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t v = out[i];  // bytes C, M, Y, K
      out[i] = InvertedCmykToColor32(255 - (v & 0xFF), 255 - ((v >> 8) & 0xFF), 255 - ((v >> 16) & 0xFF),
                                     255 - (v >> 24));
    }
  }

  TBitmap32 ReadAll() {
    TBitmap32 result(FSize.Width, FSize.Height);
    Read(0, FSize.Height, result.Bits());
    return result;
  }

 private:
  std::string FPath;
  TPictureSize FSize;
  bool FCmyk = false;
  ComPtr<IWICBitmapSource> FSource;
};

// Averages blocks of `denom` x `denom` pixels, the last ones of a row or column partial, reading
// the full-size pixels one band of rows at a time.
TBitmap32 AverageDown(TJpegRows& rows, int denom) {
  const TPictureSize full = rows.Size();
  const int32_t width = (full.Width + denom - 1) / denom, height = (full.Height + denom - 1) / denom;
  TBitmap32 result(width, height);
  std::vector<TColor32> band(size_t(full.Width) * size_t(denom));
  std::vector<uint32_t> sums(size_t(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t top = y * denom, count = std::min(denom, full.Height - top);
    rows.Read(top, count, band.data());
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t r = 0; r < count; ++r) {
      const TColor32* in = band.data() + size_t(r) * size_t(full.Width);
      for (int32_t x = 0; x < full.Width; ++x) {
        uint32_t* sum = &sums[size_t(x / denom) * 3];
        sum[0] += RedComponent(in[x]);
        sum[1] += GreenComponent(in[x]);
        sum[2] += BlueComponent(in[x]);
      }
    }
    TColor32* out = result.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t n = uint32_t(count * std::min(denom, full.Width - x * denom));
      const uint32_t* sum = &sums[size_t(x) * 3];
      out[x] = Color32(uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n), uint8_t((sum[2] + n / 2) / n));
    }
  }
  return result;
}

// The frame header's size, found by walking the markers up to the first scan as a JPEG decoder
// does: bytes between markers are skipped, a file that ends before its first scan or has no frame
// header is refused.
TPictureSize JpegHeaderSize(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) throw TPictureError("cannot open " + path);
  auto next = [&]() {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) throw TPictureError("JPEG data ends early: " + path);
    return uint8_t(c);
  };
  auto next16 = [&]() { return uint16_t((next() << 8) | next()); };
  if (next() != 0xFF || next() != 0xD8) throw TPictureError("not a JPEG file: " + path);
  TPictureSize size;
  for (;;) {
    uint8_t marker = next();
    while (marker != 0xFF) marker = next();
    while (marker == 0xFF) marker = next();
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length of their own
    if (marker == 0xD9) throw TPictureError("JPEG without a scan: " + path);
    const uint16_t length = next16();
    if (length < 2) throw TPictureError("JPEG cannot be read: " + path);
    if (marker == 0xDA) {
      if (size.Width == 0 || size.Height == 0) throw TPictureError("JPEG without a frame size: " + path);
      return size;
    }
    const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader && size.Width == 0 && length >= 7) {
      next();  // sample precision
      size.Height = next16();
      size.Width = next16();
      in.ignore(length - 7);
    } else {
      in.ignore(length - 2);
    }
  }
}

}  // namespace

TBitmap32 LoadJpeg(const std::string& path, int32_t targetWidth, int32_t targetHeight,
                   TPictureSize& fullSize) {
  // A picture reduced while it is read may declare more pixels than a bitmap may have.
  const TPictureSize declared = JpegHeaderSize(path);
  const int denom = JpegScaleDenominator(declared.Width, declared.Height, targetWidth, targetHeight);
  const uint64_t outWidth = (uint64_t(declared.Width) + denom - 1) / denom;
  const uint64_t outHeight = (uint64_t(declared.Height) + denom - 1) / denom;
  if (uint64_t(declared.Width) * uint64_t(declared.Height) > kMaxJpegPixels || outWidth * outHeight > kMaxPicturePixels)
    throw TPictureError("JPEG too large: " + path);
  wic::TWicReader reader;
  ComPtr<IWICBitmapDecoder> decoder = reader.OpenFile(path, GUID_ContainerFormatJpeg, "JPEG");
  ComPtr<IWICBitmapFrameDecode> frame = reader.Frame(decoder.Get(), 0, path);
  UINT width = 0, height = 0;
  wic::Check(frame->GetSize(&width, &height), "no size", path);
  if (width != UINT(declared.Width) || height != UINT(declared.Height))
    throw TPictureError("JPEG cannot be read: " + path);
  const TPictureSize header = declared;
  TBitmap32 result;
  if (denom == 1) {
    result = TJpegRows(reader, frame.Get(), path).ReadAll();
  } else {
    TJpegRows rows(reader, frame.Get(), path);
    result = AverageDown(rows, denom);
  }
  fullSize = header;
  return result;
}

TPictureSize ReadJpegSize(const std::string& path) { return JpegHeaderSize(path); }

}  // namespace saver::wic
