#include "programs/saverkit/photo_upright.h"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>

#include "draw/bitmap32.h"
#include "programs/saverkit/photo_import.h"

namespace saver {
namespace {

constexpr int kOrientationTag = 0x0112;
constexpr int kShortType = 3;

// Where in the file the orientation value sits (its first byte) and whether the EXIF data is big
// endian; nothing when the file has no orientation tag.
struct TOrientationField {
  size_t Offset = 0;
  bool BigEndian = false;
};

std::optional<TOrientationField> FindOrientation(const std::vector<uint8_t>& jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  size_t pos = 2;
  // The markers before the image data: APP1 "Exif" holds the TIFF structure with IFD0.
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const uint8_t marker = jpeg[pos + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
    if (length < 2 || pos + 2 + length > jpeg.size()) break;
    const size_t data = pos + 4, end = pos + 2 + length;
    if (marker == 0xE1 && end - data >= 14 && std::equal(jpeg.begin() + long(data), jpeg.begin() + long(data + 6),
                                                         "Exif\0\0")) {
      const size_t tiff = data + 6;
      const bool big = jpeg[tiff] == 'M' && jpeg[tiff + 1] == 'M';
      if (!big && !(jpeg[tiff] == 'I' && jpeg[tiff + 1] == 'I')) return std::nullopt;
      const auto u16 = [&](size_t at) -> uint32_t {
        return big ? uint32_t(jpeg[at]) << 8 | jpeg[at + 1] : uint32_t(jpeg[at + 1]) << 8 | jpeg[at];
      };
      const auto u32 = [&](size_t at) -> uint32_t {
        return big ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
      };
      const size_t ifd = tiff + u32(tiff + 4);
      if (ifd < tiff || ifd + 2 > end) return std::nullopt;
      const uint32_t count = u16(ifd);
      for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + size_t(i) * 12;
        if (entry + 12 > end) return std::nullopt;
        if (u16(entry) == kOrientationTag && u16(entry + 2) == kShortType && u32(entry + 4) == 1)
          return TOrientationField{entry + 8, big};
      }
      return std::nullopt;
    }
    pos = end;
  }
  return std::nullopt;
}

// The lossless transform that turns a picture of this orientation upright.
int TransformFor(int orientation) {
  switch (orientation) {
    case 2: return TJXOP_HFLIP;
    case 3: return TJXOP_ROT180;
    case 4: return TJXOP_VFLIP;
    case 5: return TJXOP_TRANSPOSE;
    case 6: return TJXOP_ROT90;
    case 7: return TJXOP_TRANSVERSE;
    case 8: return TJXOP_ROT270;
    default: return TJXOP_NONE;
  }
}

struct THandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

// Where pixel (x, y) of the upright picture comes from in the stored one (w x h).
void SourceOf(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
  switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
  }
}

// Decode, turn and encode: for pictures whose size does not allow the lossless transform.
std::vector<uint8_t> ReencodeUpright(const std::vector<uint8_t>& jpeg, int orientation) {
  THandle decoder(tjInitDecompress());
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  if (!decoder || tjDecompressHeader3(decoder.get(), jpeg.data(), jpeg.size(), &w, &h, &subsampling, &colourspace) != 0)
    throw std::runtime_error(std::string("not a readable JPEG file: ") + tjGetErrorStr2(decoder.get()));
  TBitmap32 stored(w, h);
  // The pixels are B, G, R, A in memory.
  if (tjDecompress2(decoder.get(), jpeg.data(), jpeg.size(), reinterpret_cast<unsigned char*>(stored.ScanLine(0)), w, 0,
                    h, TJPF_BGRA, TJFLAG_ACCURATEDCT) != 0)
    throw std::runtime_error(std::string("JPEG cannot be decoded: ") + tjGetErrorStr2(decoder.get()));
  const bool swap = orientation >= 5;
  TBitmap32 upright(swap ? h : w, swap ? w : h);
  for (int y = 0; y < upright.Height(); ++y) {
    TColor32* row = upright.ScanLine(y);
    for (int x = 0; x < upright.Width(); ++x) {
      int sx = 0, sy = 0;
      SourceOf(orientation, x, y, w, h, sx, sy);
      row[x] = stored.Pixel(sx, sy);
    }
  }
  return EncodeJpeg(upright, 95, colourspace == TJCS_GRAY ? TJpegChroma::Grey : TJpegChroma::Full);
}

}  // namespace

std::optional<int> ReadJpegOrientation(const std::vector<uint8_t>& jpeg) {
  const std::optional<TOrientationField> field = FindOrientation(jpeg);
  if (!field) return std::nullopt;
  const size_t at = field->Offset;
  return field->BigEndian ? int(jpeg[at]) << 8 | jpeg[at + 1] : int(jpeg[at + 1]) << 8 | jpeg[at];
}

std::vector<uint8_t> MakeJpegUpright(const std::vector<uint8_t>& jpeg) {
  const int orientation = ReadJpegOrientation(jpeg).value_or(1);
  if (orientation < 2 || orientation > 8) return jpeg;

  THandle transformer(tjInitTransform());
  if (!transformer) throw std::runtime_error("the JPEG transformer cannot start");
  tjtransform transform{};
  transform.op = TransformFor(orientation);
  // PERFECT refuses rather than trims the partial blocks at the edges that move; the markers
  // (EXIF included) are copied, and the copy's orientation is then set to "as stored".
  transform.options = TJXOPT_PERFECT;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::vector<uint8_t> result;
  if (tjTransform(transformer.get(), jpeg.data(), jpeg.size(), 1, &out, &outSize, &transform, 0) == 0) {
    result.assign(out, out + outSize);
    tjFree(out);
  } else {
    tjFree(out);
    result = ReencodeUpright(jpeg, orientation);
  }
  if (const std::optional<TOrientationField> field = FindOrientation(result)) {
    result[field->Offset] = field->BigEndian ? 0 : 1;
    result[field->Offset + 1] = field->BigEndian ? 1 : 0;
  }
  return result;
}

}  // namespace saver
