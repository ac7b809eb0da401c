#pragma once
// Phone and camera photos record how they were held in their EXIF orientation instead of turning
// their pixels. The player shows pixels as stored, so `saverkit build` stores such JPEG photos
// upright: the turn is made losslessly in the compressed data where the picture's size allows it
// (a multiple of the JPEG block size on the edges that move), otherwise by decoding, turning and
// encoding at high quality; the orientation tag of the result says "as stored".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace saver {

// The EXIF orientation (1 to 8) of a JPEG file's bytes, or nothing when it has none.
std::optional<int> ReadJpegOrientation(const std::vector<uint8_t>& jpeg);

// The JPEG turned upright with its orientation tag set to 1. Throws std::runtime_error when the
// data cannot be transformed. An orientation of 1 (or none) returns the bytes unchanged.
std::vector<uint8_t> MakeJpegUpright(const std::vector<uint8_t>& jpeg);

}  // namespace saver
