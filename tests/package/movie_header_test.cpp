// The frame size of Flash movies: the rectangle's bit field, and bodies stored, zlib-compressed
// and LZMA-compressed (encoded here with liblzma, which the raw LZMA decoder must undo exactly).
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "package/lzma_decoder.h"
#include "package/movie_header.h"

namespace saver {
namespace {

using TBytes = std::vector<uint8_t>;

// A rectangle of `nbits` bits per field, most significant bit first, padded to 17 bytes.
TBytes Rect(uint32_t nbits, uint32_t xmin, uint32_t xmax, uint32_t ymin, uint32_t ymax) {
  TBytes bytes(kSwfRectBytes, 0);
  uint32_t k = 0;
  const auto put = [&](uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0; ++k)
      if ((value >> i) & 1) bytes[k / 8] |= uint8_t(0x80 >> (k % 8));
  };
  put(nbits, 5);
  for (uint32_t v : {xmin, xmax, ymin, ymax}) put(v, nbits);
  return bytes;
}

// A movie: signature, version, length, then the body (rectangle and more).
TBytes Movie(const char* signature, const TBytes& body) {
  TBytes movie(signature, signature + 3);
  movie.push_back(10);
  const uint32_t length = uint32_t(8 + body.size());
  for (int i = 0; i < 4; ++i) movie.push_back(uint8_t(length >> (8 * i)));
  return movie;
}

TBytes Body(const TBytes& rect, size_t extra, uint32_t seed) {
  TBytes body = rect;
  std::mt19937 rng(seed);
  // Frames of a movie: repeated runs (matches at short and long distances) and noise.
  for (size_t i = 0; i < extra; ++i) body.push_back(i % 700 < 400 ? uint8_t("tag data "[i % 9]) : uint8_t(rng()));
  return body;
}

TBytes Stored(const TBytes& body) {
  TBytes movie = Movie("FWS", body);
  movie.insert(movie.end(), body.begin(), body.end());
  return movie;
}

TBytes Zlib(const TBytes& body) {
  TBytes movie = Movie("CWS", body);
  uLongf size = compressBound(uLong(body.size()));
  TBytes packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, body.data(), uLong(body.size()), 9), Z_OK);
  movie.insert(movie.end(), packed.begin(), packed.begin() + long(size));
  return movie;
}

// The raw LZMA stream (ending with the end marker) and its five property bytes, as liblzma's
// LZMA1 encoder makes them.
struct TLzma {
  TBytes Properties, Data;
};

TLzma LzmaEncode(const TBytes& body, uint32_t preset) {
  lzma_options_lzma options;
  EXPECT_FALSE(lzma_lzma_preset(&options, preset));
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  TLzma out;
  uint32_t propsSize = 0;
  EXPECT_EQ(lzma_properties_size(&propsSize, filters), LZMA_OK);
  out.Properties.resize(propsSize);
  EXPECT_EQ(lzma_properties_encode(filters, out.Properties.data()), LZMA_OK);
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
  out.Data.resize(body.size() + body.size() / 2 + 1024);
  stream.next_in = body.data();
  stream.avail_in = body.size();
  stream.next_out = out.Data.data();
  stream.avail_out = out.Data.size();
  EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
  out.Data.resize(out.Data.size() - stream.avail_out);
  lzma_end(&stream);
  return out;
}

TBytes Lzma(const TBytes& body) {
  const TLzma packed = LzmaEncode(body, 6);
  TBytes movie = Movie("ZWS", body);
  const uint32_t size = uint32_t(packed.Data.size());
  for (int i = 0; i < 4; ++i) movie.push_back(uint8_t(size >> (8 * i)));
  movie.insert(movie.end(), packed.Properties.begin(), packed.Properties.end());
  movie.insert(movie.end(), packed.Data.begin(), packed.Data.end());
  return movie;
}

TEST(MovieHeader, TheRectanglesMaximaInTwipsGiveThePixelSize) {
  struct TCase {
    uint32_t Nbits, Xmin, Xmax, Ymin, Ymax;
    TMovieFrameSize Size;
  } const cases[] = {
      {15, 0, 20 * 550, 0, 20 * 400, {550, 400}},          // first byte 0x78
      {15, 0, 20 * 550 + 19, 0, 20 * 400 + 19, {550, 400}}, // truncated, not rounded
      {15, 100, 20 * 550, 200, 20 * 400, {550, 400}},      // the minima are not used
      {16, 0, 20 * 1920, 0, 20 * 1080, {1920, 1080}},
      {31, 0, 0x7FFFFFFFu, 0, 20 * 2, {0x7FFFFFFF / 20, 2}},  // the largest rectangle
      {0, 0, 0, 0, 0, {0, 0}},
      {13, 0, 8191, 0, 19, {409, 0}},  // all ones, taken unsigned
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Nbits);
    const TBytes rect = Rect(c.Nbits, c.Xmin, c.Xmax, c.Ymin, c.Ymax);
    EXPECT_EQ(SwfFrameSize(Stored(Body(rect, 0, 1))), c.Size);
  }
  EXPECT_EQ(Rect(15, 0, 20 * 550, 0, 20 * 400)[0], 0x78);
}

TEST(MovieHeader, StoredZlibAndLzmaBodiesGiveTheSameSize) {
  const TBytes body = Body(Rect(15, 0, 20 * 800, 0, 20 * 600), 20000, 7);
  EXPECT_EQ(SwfFrameSize(Stored(body)), (TMovieFrameSize{800, 600}));
  EXPECT_EQ(SwfFrameSize(Zlib(body)), (TMovieFrameSize{800, 600}));
  EXPECT_EQ(SwfFrameSize(Lzma(body)), (TMovieFrameSize{800, 600}));
  // Any other signature is read as stored.
  TBytes other = Stored(body);
  other[0] = 'X';
  EXPECT_EQ(SwfFrameSize(other), (TMovieFrameSize{800, 600}));
}

TEST(MovieHeader, ShortOrDamagedMoviesAreErrors) {
  const TBytes body = Body(Rect(15, 0, 20 * 800, 0, 20 * 600), 100, 3);
  const TBytes stored = Stored(body);
  EXPECT_NO_THROW(SwfFrameSize(std::span(stored).first(25)));
  EXPECT_THROW(SwfFrameSize(std::span(stored).first(24)), EMovieHeaderError);
  EXPECT_THROW(SwfFrameSize(std::span(stored).first(5)), EMovieHeaderError);
  TBytes zlib = Zlib(body);
  EXPECT_THROW(SwfFrameSize(std::span(zlib).first(10)), EMovieHeaderError);
  zlib[9] ^= 0xFF;  // the zlib header's check fails
  EXPECT_THROW(SwfFrameSize(zlib), EMovieHeaderError);
  TBytes lzma = Lzma(body);
  EXPECT_THROW(SwfFrameSize(std::span(lzma).first(19)), EMovieHeaderError);
  lzma[12] = 225;  // properties out of range
  EXPECT_THROW(SwfFrameSize(lzma), EMovieHeaderError);
  EXPECT_THROW(ReadSwfFrameSize("/nonexistent/movie.swf"), EMovieHeaderError);
}

TEST(LzmaDecoder, UndoesTheEncoderByteForByte) {
  // Whole bodies, not only their first bytes: every model of the format is used on the way
  // (literals, matched literals, matches near and far, repeated distances).
  for (uint32_t preset : {0u, 6u, 9u}) {
    for (size_t size : {size_t(1), size_t(17), size_t(3000), size_t(200000)}) {
      SCOPED_TRACE(std::to_string(preset) + "/" + std::to_string(size));
      const TBytes body = Body(TBytes{}, size, uint32_t(size));
      const TLzma packed = LzmaEncode(body, preset);
      EXPECT_EQ(DecodeLzma(packed.Properties, packed.Data, body.size()), body);
      // Asked for more, it stops at the end marker.
      EXPECT_EQ(DecodeLzma(packed.Properties, packed.Data, body.size() + 100), body);
    }
  }
}

TEST(LzmaDecoder, DataThatEndsEarlyIsAnError) {
  const TBytes body = Body(TBytes{}, 5000, 11);
  const TLzma packed = LzmaEncode(body, 6);
  EXPECT_THROW(DecodeLzma(packed.Properties, std::span(packed.Data).first(packed.Data.size() / 2), body.size()),
               ELzmaError);
  EXPECT_THROW(DecodeLzma(packed.Properties, TBytes{}, 1), ELzmaError);
  TBytes notZero = packed.Data;
  notZero[0] = 1;
  EXPECT_THROW(DecodeLzma(packed.Properties, notZero, 1), ELzmaError);
}

}  // namespace
}  // namespace saver
