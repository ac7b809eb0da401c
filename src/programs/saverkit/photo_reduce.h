#pragma once
// Photos far larger than a screen shows, or larger than the player decodes at all, are reduced
// when a saver is built: a 108-megapixel phone photo becomes the 3840 x 2880 that still covers a
// 4K screen, and the saver is smaller and each picture decodes faster. A JPEG is decoded reduced
// in its DCT as far as that still covers the new size, scaled the rest of the way and stored
// again as JPEG at quality 95 (no JPEG transform scales losslessly); any other picture is scaled
// and stored as PNG, losslessly.
#include <cstdint>
#include <optional>
#include <string>

#include "draw/bitmap32.h"
#include "pictures/picture_reader.h"

namespace saver {

// The largest screen a saver's pictures are made for.
inline constexpr int32_t kLargestScreenW = 3840, kLargestScreenH = 2160;
// A picture larger than it needs to cover that screen by this factor (on the side that decides
// its fit) is reduced.
inline constexpr double kReduceBeyond = 2.0;
// The quality of a reduced JPEG.
inline constexpr int kReducedJpegQuality = 95;

struct TReduction {
  TPictureSize Size;
  bool ToTheLimit = false;  // reduced only as far as the player's limit, not to a screen's size
};

// The size a picture of w x h is stored at, or nothing when it is stored as it is. Reduced are a
// picture that covers the largest screen (landscape or portrait, as the picture is) more than
// kReduceBeyond times over, to the size that just covers it, and a picture larger than the player
// decodes, to that limit. `ownSize`: the picture is shown at its own size (size mode 2 or 3), and
// only the limit reduces it.
std::optional<TReduction> ReducedSize(int32_t w, int32_t h, bool ownSize);

// The picture of the file (read as extension `ext`, which saverkit's readers take) decoded and
// scaled to `size`. Throws TPictureError.
TBitmap32 DecodeReduced(const std::string& path, const std::string& ext, TPictureSize size);

}  // namespace saver
