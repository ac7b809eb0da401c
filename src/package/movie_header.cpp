/*
 * Gets a movie's frame size by unpacking just the first 17 bytes of its body and picking two
 * numbers out of their bits. ReadSwfFrameSize loads the start of the file, SwfFrameSize unpacks it
 * according to the signature, and SwfFrameSizeFromRect reads the bits. InflateMovieBody can also
 * deliver a whole body.
 */
#include "package/movie_header.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "package/lzma_decoder.h"
#include "text/file_names.h"

namespace saver {

namespace {

constexpr size_t kBodyStart = 8;
constexpr size_t kLzmaDataStart = 17;  // after the compressed size and the five property bytes

// Bit 0 is the top bit of the first byte. Callers must keep first + count within the 136 bits; the
// widest rectangle ends at 5 + 4 x 31 = 129.
uint32_t Bits(std::span<const uint8_t, kSwfRectBytes> rect, uint32_t first, uint32_t count) {
  uint32_t value = 0;
  for (uint32_t k = first; k < first + count; ++k) value = (value << 1) | ((rect[k / 8] >> (7 - k % 8)) & 1u);
  return value;
}

}  // namespace

std::vector<uint8_t> InflateMovieBody(std::span<const uint8_t> packed, size_t wanted, bool whole) {
  std::vector<uint8_t> out(wanted);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw EMovieHeaderError("cannot start zlib");
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = uInt(packed.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  // Input that is cut off ends the loop with Z_BUF_ERROR, as inflate can make no more progress. A
  // stream that ends early gives Z_STREAM_END, which is no error and leaves a shorter result.
  int status = Z_OK;
  while (stream.avail_out > 0 && status == Z_OK) status = inflate(&stream, Z_NO_FLUSH);
  const size_t produced = out.size() - stream.avail_out;
  // Comes before the throw below, which would otherwise leak zlib's state.
  inflateEnd(&stream);
  if (status != Z_OK && status != Z_STREAM_END && (whole || produced < wanted))
    throw EMovieHeaderError("the movie's compressed body cannot be inflated");
  out.resize(produced);
  return out;
}

TMovieFrameSize SwfFrameSizeFromRect(std::span<const uint8_t, kSwfRectBytes> rect) {
  const uint32_t nbits = rect[0] >> 3;
  // With 15-bit fields Xmax starts at bit 20 and Ymax at bit 50; 11000 and 8000 twips then give
  // 550 x 400 pixels.
  const uint32_t xmax = Bits(rect, 5 + nbits, nbits);
  const uint32_t ymax = Bits(rect, 5 + 3 * nbits, nbits);
  return TMovieFrameSize{int32_t(xmax / 20), int32_t(ymax / 20)};
}

TMovieFrameSize SwfFrameSize(std::span<const uint8_t> movie) {
  if (movie.size() < kBodyStart) throw EMovieHeaderError("the movie's header is truncated");
  std::vector<uint8_t> body;
  if (movie[0] == 'C' && movie[1] == 'W' && movie[2] == 'S') {
    body = InflateMovieBody(movie.subspan(kBodyStart), kSwfRectBytes, false);
  } else if (movie[0] == 'Z' && movie[1] == 'W' && movie[2] == 'S') {
    if (movie.size() < kLzmaDataStart) throw EMovieHeaderError("the movie's header is truncated");
    try {
      body = DecodeLzma(movie.subspan(12, 5), movie.subspan(kLzmaDataStart), kSwfRectBytes);
    } catch (const ELzmaError& error) {
      throw EMovieHeaderError(std::string("the movie's compressed body cannot be decoded: ") + error.what());
    }
  } else {
    body.assign(movie.begin() + kBodyStart, movie.begin() + std::min(movie.size(), kBodyStart + kSwfRectBytes));
  }
  // The fixed-size span needs all 17 bytes, even when the rectangle itself takes fewer.
  if (body.size() < kSwfRectBytes) throw EMovieHeaderError("the movie's header is truncated");
  return SwfFrameSizeFromRect(std::span<const uint8_t, kSwfRectBytes>(body.data(), kSwfRectBytes));
}

TMovieFrameSize ReadSwfFrameSize(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) throw EMovieHeaderError("cannot open " + path);
  // A stored rectangle lies in the first 25 bytes; a compressed one needs its stream's start,
  // which a few kilobytes hold for any rectangle.
  std::vector<uint8_t> head(64 * 1024);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  // A file shorter than the buffer puts the stream in a failed state, so the count tells how much
  // was read, not the stream's state.
  head.resize(size_t(in.gcount()));
  return SwfFrameSize(head);
}

}  // namespace saver
