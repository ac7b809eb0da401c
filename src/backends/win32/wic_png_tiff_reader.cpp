// PNG and TIFF pictures through the imaging component: the first frame, every colour type, depth
// and transparency the component reads, as straight-alpha BGRA. TIFF pixels come out as the
// other platforms' libtiff gives them: turned by the file's orientation, their colour rounded
// through alpha.
#include "backends/win32/wic_decoders.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "backends/win32/wic_support.h"
#include "pictures/codecs.h"
#include "text/byte_order.h"
#include "text/file_names.h"

namespace saver::wic {

namespace {

using wic::ComPtr;

bool IsPremultiplied(const GUID& format) {
  return format == GUID_WICPixelFormat32bppPBGRA || format == GUID_WICPixelFormat32bppPRGBA ||
         format == GUID_WICPixelFormat64bppPRGBA || format == GUID_WICPixelFormat64bppPBGRA ||
         format == GUID_WICPixelFormat128bppPRGBAFloat;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size in the header chunk, refused when empty or too large before the component sees the
// file: some decoders decode the whole picture as soon as they open it. What is not a PNG is left
// for the decoder to refuse.
void CheckPngHeader(std::span<const uint8_t> head, const std::string& what) {
  if (head.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), head.begin())) return;
  const uint32_t width = ReadBe32(&head[16]), height = ReadBe32(&head[20]);
  if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPicturePixels || width > kMaxPicturePixels / 4)
    throw TPictureError("PNG too large or empty: " + what);
}

// The flips that turn rows stored in the file's orientation (its tag 274) upright, as libtiff's
// RGBA reading does on the other platforms: mirrored and upside-down layouts are turned, the
// transposed ones (5 to 8) only by their flips, never rotated.
void TurnUpright(IWICBitmapFrameDecode* frame, TBitmap32& bitmap) {
  ComPtr<IWICMetadataQueryReader> query;
  int64_t orientation = 1;
  if (FAILED(frame->GetMetadataQueryReader(&query)) ||
      !wic::QueryNumber(query.Get(), L"/ifd/{ushort=274}", orientation))
    return;
  const bool mirrored = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  const bool upsideDown = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  if (mirrored)
    for (int32_t y = 0; y < h; ++y) std::reverse(bitmap.ScanLine(y), bitmap.ScanLine(y) + w);
  if (upsideDown)
    for (int32_t y = 0; y < h / 2; ++y) std::swap_ranges(bitmap.ScanLine(y), bitmap.ScanLine(y) + w, bitmap.ScanLine(h - 1 - y));
}

}  // namespace

TBitmap32 LoadPngPicture(const std::string& path) {
  uint8_t head[24] = {};
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) throw TPictureError("cannot open PNG file: " + path);
  file.read(reinterpret_cast<char*>(head), sizeof head);
  CheckPngHeader(std::span<const uint8_t>(head, size_t(file.gcount())), path);
  wic::TWicReader reader;
  ComPtr<IWICBitmapDecoder> decoder = reader.OpenFile(path, GUID_ContainerFormatPng, "PNG");
  return reader.ToBgra(reader.Frame(decoder.Get(), 0, path).Get(), path);
}

TBitmap32 DecodePng(std::span<const uint8_t> data) {
  CheckPngChunks(data, "PNG image");
  CheckPngHeader(data, "PNG image");
  if (data.size() >= 24)
    CheckPictureBudget(TPictureSize{int32_t(ReadBe32(&data[16])), int32_t(ReadBe32(&data[20]))}, data.size(),
                       kPngPixelsPerByte, "PNG image");
  wic::TWicReader reader;
  ComPtr<IWICBitmapDecoder> decoder = reader.OpenMemory(data, GUID_ContainerFormatPng, "PNG");
  return reader.ToBgra(reader.Frame(decoder.Get(), 0, "PNG image").Get(), "PNG image");
}

TPictureSize ReadTiffSize(const std::string& path) {
  wic::TWicReader reader;
  ComPtr<IWICBitmapDecoder> decoder = reader.OpenFile(path, GUID_ContainerFormatTiff, "TIFF");
  ComPtr<IWICBitmapFrameDecode> frame = reader.Frame(decoder.Get(), 0, path);
  UINT width = 0, height = 0;
  wic::Check(frame->GetSize(&width, &height), "no size", path);
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    throw TPictureError("TIFF of no size: " + path);
  return TPictureSize{int32_t(width), int32_t(height)};
}

TBitmap32 LoadTiff(const std::string& path) {
  wic::TWicReader reader;
  ComPtr<IWICBitmapDecoder> decoder = reader.OpenFile(path, GUID_ContainerFormatTiff, "TIFF");
  ComPtr<IWICBitmapFrameDecode> frame = reader.Frame(decoder.Get(), 0, path);
  const TPictureSize size = wic::CheckedSize(frame.Get(), path);
  WICPixelFormatGUID format{};
  wic::Check(frame->GetPixelFormat(&format), "unknown pixel format", path);

  // The other platforms read TIFF pixels with their colour multiplied by alpha and divide it out
  // again, which rounds the colour of translucent pixels. The same two steps here give the same
  // pixels whether the file stores its alpha multiplied in or not.
  const bool premultiplied = IsPremultiplied(format);
  TBitmap32 result(size.Width, size.Height);
  wic::CopyRows(reader.Converted(frame.Get(), premultiplied ? GUID_WICPixelFormat32bppPBGRA
                                                            : GUID_WICPixelFormat32bppBGRA, path).Get(),
                size.Width, 0, size.Height, result.Bits(), path);
  const size_t count = size_t(size.Width) * size_t(size.Height);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = result.Bits()[i];
    const uint32_t a = AlphaComponent(v);
    if (a == 255) continue;
    uint32_t r = RedComponent(v), g = GreenComponent(v), b = BlueComponent(v);
    if (!premultiplied) {
      r = (r * a + 127) / 255;
      g = (g * a + 127) / 255;
      b = (b * a + 127) / 255;
    }
    result.Bits()[i] = UnpremultipliedColor32(r, g, b, a);
  }
  TurnUpright(frame.Get(), result);
  return result;
}

}  // namespace saver::wic
