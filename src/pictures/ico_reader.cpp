// Icons: a directory of images, each a DIB with an AND mask or a PNG. The largest image is shown,
// the deepest among equally large ones. Sizes and depths are taken from the images themselves,
// since directory entries are often wrong (0 stands for 256, depths are left out).
#include <cstring>
#include <vector>

#include "pictures/codecs.h"
#include "pictures/picture_decoders.h"
#include "text/byte_order.h"

namespace saver {

namespace {

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct TIconImage {
  std::span<const uint8_t> Data;
  bool Png = false;
  uint64_t Area = 0;
  uint32_t Depth = 0;
};

bool IsPng(std::span<const uint8_t> d) {
  return d.size() >= sizeof kPngSignature && std::memcmp(d.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// Size and depth from the image's own header; false when there is none to read.
bool Describe(TIconImage& image) {
  std::span<const uint8_t> d = image.Data;
  if (IsPng(d)) {
    // The signature, then IHDR: length, type, width, height, bit depth, colour type.
    if (d.size() < 26) return false;
    static const uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint8_t colourType = d[25];
    image.Png = true;
    image.Area = uint64_t(ReadBe32(&d[16])) * ReadBe32(&d[20]);
    image.Depth = d[24] * (colourType < 7 ? kChannels[colourType] : 0);
    return true;
  }
  if (d.size() < 4) return false;
  const uint32_t headerSize = ReadLe32(d.data());
  if (headerSize == 12 && d.size() >= 12) {
    image.Area = uint64_t(ReadLe16(&d[4])) * (ReadLe16(&d[6]) / 2);
    image.Depth = ReadLe16(&d[10]);
    return true;
  }
  if (headerSize < 16 || d.size() < 16) return false;
  const int32_t w = int32_t(ReadLe32(&d[4])), h = int32_t(ReadLe32(&d[8]));
  image.Area = w > 0 && h > 0 ? uint64_t(w) * uint64_t(h / 2) : 0;
  image.Depth = ReadLe16(&d[14]);
  return true;
}

// The image an icon file shows, within `bytes`.
TIconImage ShownImage(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.size() < kDirectoryHeaderSize || ReadLe16(&bytes[0]) != 0 ||
      (ReadLe16(&bytes[2]) != 1 && ReadLe16(&bytes[2]) != 2))
    throw TPictureError("not an icon file: " + path);
  const size_t count = ReadLe16(&bytes[4]);
  if (count == 0) throw TPictureError("icon without images: " + path);
  if (bytes.size() < kDirectoryHeaderSize + count * kEntrySize)
    throw TPictureError("truncated icon directory: " + path);
  TIconImage best;
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = &bytes[kDirectoryHeaderSize + i * kEntrySize];
    const uint64_t size = ReadLe32(entry + 8), offset = ReadLe32(entry + 12);
    if (offset > bytes.size() || size > bytes.size() - offset)
      throw TPictureError("icon image beyond the end of the file: " + path);
    TIconImage image;
    image.Data = bytes.subspan(size_t(offset), size_t(size));
    if (!Describe(image)) throw TPictureError("icon image without a header: " + path);
    if (!found || image.Area > best.Area || (image.Area == best.Area && image.Depth > best.Depth)) {
      best = image;
      found = true;
    }
  }
  return best;
}

}  // namespace

TPictureSize ReadIcoSize(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadPictureFile(path);
  const TIconImage image = ShownImage(bytes, path);
  if (image.Png) {
    const TPictureSize size{int32_t(ReadBe32(&image.Data[16])), int32_t(ReadBe32(&image.Data[20]))};
    if (size.Width <= 0 || size.Height <= 0) throw TPictureError("icon image of no size: " + path);
    return size;
  }
  return DibSize(image.Data, 0, TDibKind::Icon);
}

TBitmap32 LoadIco(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadPictureFile(path);
  const TIconImage best = ShownImage(bytes, path);
  if (best.Png) return PictureDecoders().DecodePng(best.Data);
  return DecodeDib(best.Data, 0, std::nullopt, TDibKind::Icon);
}

}  // namespace saver
