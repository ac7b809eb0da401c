// Windows metafiles through GDI. An enhanced metafile (EMF) is taken as it is; a Windows metafile
// (WMF), with or without the placeable header that gives its size, is turned into an enhanced one
// first. The picture is played onto white in a 32-bit DIB section at its frame's size in pixels
// of the device it was recorded for.
#include "backends/win32/wic_decoders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/wic_support.h"
#include "pictures/codecs.h"
#include "text/byte_order.h"

namespace saver::wic {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr int32_t kHimetricPerInch = 2540;

struct TEnhMetaFile {
  HENHMETAFILE Handle = nullptr;
  ~TEnhMetaFile() {
    if (Handle) DeleteEnhMetaFile(Handle);
  }
};

bool IsEmf(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 88 && ReadLe32(&bytes[0]) == EMR_HEADER && ReadLe32(&bytes[40]) == kEmfSignature;
}

// A WMF's records as an enhanced metafile. The placeable header's bounding box, in units of which
// `inch` make an inch, gives the picture's size; without it GDI sizes the picture from the
// records' own extents.
HENHMETAFILE FromWindowsMetafile(const std::vector<uint8_t>& bytes, const std::string& path) {
  const bool placeable = bytes.size() >= kPlaceableHeaderSize && ReadLe32(&bytes[0]) == kPlaceableKey;
  const size_t start = placeable ? kPlaceableHeaderSize : 0;
  // The records start with an 18-byte header of type 1 (memory) or 2 (disk).
  if (bytes.size() < start + 18 || (ReadLe16(&bytes[start]) != 1 && ReadLe16(&bytes[start]) != 2))
    throw TPictureError("not a metafile: " + path);
  METAFILEPICT picture{};
  if (placeable) {
    const int32_t left = int16_t(ReadLe16(&bytes[6])), top = int16_t(ReadLe16(&bytes[8]));
    const int32_t right = int16_t(ReadLe16(&bytes[10])), bottom = int16_t(ReadLe16(&bytes[12]));
    const int32_t inch = ReadLe16(&bytes[14]);
    if (inch == 0 || right == left || bottom == top) throw TPictureError("metafile of no size: " + path);
    picture.mm = MM_ANISOTROPIC;
    picture.xExt = MulDiv(std::abs(right - left), kHimetricPerInch, inch);
    picture.yExt = MulDiv(std::abs(bottom - top), kHimetricPerInch, inch);
  }
  HDC screen = GetDC(nullptr);
  HENHMETAFILE handle = SetWinMetaFileBits(UINT(bytes.size() - start), &bytes[start], screen,
                                           placeable ? &picture : nullptr);
  ReleaseDC(nullptr, screen);
  return handle;
}

// The frame (hundredths of a millimetre) in pixels of the reference device the header names.
TPictureSize PixelSize(const ENHMETAHEADER& header, const std::string& path) {
  const double frameWidth = double(header.rclFrame.right) - header.rclFrame.left;
  const double frameHeight = double(header.rclFrame.bottom) - header.rclFrame.top;
  const bool device = header.szlMillimeters.cx > 0 && header.szlMillimeters.cy > 0 && header.szlDevice.cx > 0 &&
                      header.szlDevice.cy > 0;
  const double xPerHmm = device ? double(header.szlDevice.cx) / (header.szlMillimeters.cx * 100.0) : 96.0 / 2540.0;
  const double yPerHmm = device ? double(header.szlDevice.cy) / (header.szlMillimeters.cy * 100.0) : 96.0 / 2540.0;
  const double width = std::round(std::abs(frameWidth) * xPerHmm);
  const double height = std::round(std::abs(frameHeight) * yPerHmm);
  if (width < 1 || height < 1) throw TPictureError("metafile of no size: " + path);
  if (width * height > double(kMaxPicturePixels)) throw TPictureError("metafile too large: " + path);
  return TPictureSize{int32_t(width), int32_t(height)};
}

}  // namespace

TBitmap32 LoadMetafile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadPictureFile(path);
  TEnhMetaFile metafile;
  if (IsEmf(bytes)) {
    metafile.Handle = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
  } else {
    metafile.Handle = FromWindowsMetafile(bytes, path);
  }
  if (!metafile.Handle) throw TPictureError("metafile cannot be read: " + path);

  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile.Handle, sizeof header, &header) == 0)
    throw TPictureError("metafile cannot be read: " + path);
  const TPictureSize size = PixelSize(header, path);

  TDibSection dib(size.Width, size.Height);
  if (!dib.Valid()) throw TPictureError("no memory to draw the metafile: " + path);

  const RECT area{0, 0, size.Width, size.Height};
  FillRect(dib.Dc(), &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A record GDI cannot play makes the call report failure after it has drawn all the others:
  // the picture is shown as far as it can be drawn.
  PlayEnhMetaFile(dib.Dc(), metafile.Handle, &area);

  TBitmap32 result(size.Width, size.Height);
  std::memcpy(result.Bits(), dib.Pixels(), size_t(size.Width) * size_t(size.Height) * 4);
  // GDI draws colour only: the byte it leaves beside is no alpha.
  result.ResetAlpha(255);
  return result;
}

}  // namespace saver::wic
