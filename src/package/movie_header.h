#pragma once
// The frame size of a Flash movie, from its header: a rectangle in twips after the first eight
// bytes of the movie, whose body after those bytes may be stored (signature FWS, or any other),
// zlib-compressed (CWS) or LZMA-compressed (ZWS: then the compressed size and the five LZMA
// property bytes come first).
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace saver {

class EMovieHeaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TMovieFrameSize {
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const TMovieFrameSize&, const TMovieFrameSize&) = default;
};

// The 17 bytes that hold the largest frame rectangle (5 + 4 x 31 bits).
inline constexpr size_t kSwfRectBytes = 17;

// The frame size in pixels from the rectangle's bytes: Nbits (5 bits), then Xmin, Xmax, Ymin,
// Ymax of Nbits each, most significant bit first; width Xmax / 20 and height Ymax / 20
// (twips, truncated), both taken as unsigned; the minima are not used.
TMovieFrameSize SwfFrameSizeFromRect(std::span<const uint8_t, kSwfRectBytes> rect);

// The frame size from the movie file's bytes (all of them, or at least its beginning: a stored
// body needs 25 bytes). Throws EMovieHeaderError when the bytes end before the rectangle does
// or a compressed body cannot be decoded.
TMovieFrameSize SwfFrameSize(std::span<const uint8_t> movie);

// The first `wanted` bytes that a movie's zlib-compressed body inflates to (fewer when the stream
// ends sooner). With `whole`, any damage met in the stream is an error; otherwise only damage met
// before `wanted` bytes came out (a header needs no more). Throws EMovieHeaderError.
std::vector<uint8_t> InflateMovieBody(std::span<const uint8_t> packed, size_t wanted, bool whole);

// The same from a movie file (as much of it as a compressed body needs is read).
TMovieFrameSize ReadSwfFrameSize(const std::string& path);

}  // namespace saver
