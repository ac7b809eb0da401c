#include "programs/saverkit/photo_reduce.h"

#include <algorithm>
#include <cmath>

#include "draw/scale.h"
#include "pictures/codecs.h"
#include "pictures/picture_decoders.h"
#include "slideshow/item_kind.h"

namespace saver {

namespace {

bool IsJpegExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  return u == ".JPG" || u == ".JPEG" || u == ".JPE" || u == ".JFIF";
}

}  // namespace

std::optional<TReduction> ReducedSize(int32_t w, int32_t h, bool ownSize) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const double pixels = double(w) * double(h);
  const double longSide = std::max(w, h), shortSide = std::min(w, h);
  // The scale at which the picture just covers the largest screen turned its way.
  const double cover = std::max(kLargestScreenW / longSide, kLargestScreenH / shortSide);
  const double limit = std::sqrt(double(kMaxPicturePixels) / pixels);
  double scale = 1;
  bool toTheLimit = false;
  if (!ownSize && cover <= 1 / kReduceBeyond) scale = cover;
  if (pixels > double(kMaxPicturePixels) && limit < scale) {
    scale = limit;
    toTheLimit = true;
  }
  if (scale >= 1) return std::nullopt;
  // Covering a screen rounds up; keeping to the limit rounds down, which keeps the product within it.
  const auto side = [&](int32_t length) {
    const double scaled = length * scale;
    return std::max(1, int32_t(toTheLimit ? std::floor(scaled) : std::ceil(scaled - 1e-9)));
  };
  const TPictureSize size{side(w), side(h)};
  return TReduction{size, toTheLimit};
}

TBitmap32 DecodeReduced(const std::string& path, const std::string& ext, TPictureSize size) {
  // The readers allow a picture about to be reduced more pixels than the player would decode.
  TPictureLimitScope larger(kMaxJpegPixels);
  TBitmap32 decoded;
  if (IsJpegExt(ext)) {
    // Reduced in the DCT as far as it still covers the new size on both sides.
    TPictureSize full;
    decoded = PictureDecoders().LoadJpeg(path, size.Width, size.Height, full);
  } else {
    decoded = LoadPictureAs(path, ext);
  }
  // Bilinear, after halving as often as it takes: every source pixel counts.
  return ScaleBitmap(decoded, size.Width, size.Height, TResampler::Bilinear);
}

}  // namespace saver
