/*
 * Unpacks a Flash movie and writes it out again with a small trace action in front of each
 * ShowFrame tag of the main timeline. MarkMovieFrames checks the header, gets the body according
 * to its compression, steps over the frame rectangle, then copies tag after tag up to the End tag.
 * AppendFrameMark builds the added tags. The marked copy is dropped when the walk has met the
 * ActionScript 3 flag.
 */
#include "package/movie_frames.h"

#include <algorithm>
#include <string>

#include "package/lzma_decoder.h"
#include "text/byte_order.h"

namespace saver {

namespace {

constexpr size_t kHeaderSize = 8;  // signature, version, uncompressed length
constexpr size_t kLzmaDataStart = 17;
constexpr uint16_t kTagEnd = 0, kTagShowFrame = 1, kTagDoAction = 12, kTagFileAttributes = 69;
// Action codes from 0x80 up are followed by a two-byte length, so the push carries one and the
// trace does not.
constexpr uint8_t kActionPush = 0x96, kActionTrace = 0x26;
constexpr uint8_t kFileAttributesActionScript3 = 0x08;

// A length up to 62 shares a 16-bit word with the code; 63 in the low six bits announces a 32-bit
// length after it. Code 12 with length 19 gives 12 x 64 + 19 = 787, stored as the hex bytes 13 03.
void AppendTagHeader(std::vector<uint8_t>& out, uint16_t code, size_t length) {
  if (length < 0x3F) {
    const uint16_t word = uint16_t(code << 6 | length);
    out.push_back(uint8_t(word));
    out.push_back(uint8_t(word >> 8));
    return;
  }
  const uint16_t word = uint16_t(code << 6 | 0x3F);
  out.push_back(uint8_t(word));
  out.push_back(uint8_t(word >> 8));
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(length >> shift));
}

// trace("saverframe <frame>"), then the end of the actions.
void AppendFrameMark(std::vector<uint8_t>& out, uint32_t frame) {
  const std::string text = std::string(kMovieFrameCommand) + " " + std::to_string(frame);
  const size_t pushLength = 1 + text.size() + 1;  // type 0 (string), the text, its NUL
  // Three bytes for the push code and its length, then the pushed data, the trace and the end
  // byte. For frame 1 the text has 12 characters, so pushLength is 14 and the tag holds 19 bytes.
  AppendTagHeader(out, kTagDoAction, 3 + pushLength + 1 + 1);
  out.push_back(kActionPush);
  out.push_back(uint8_t(pushLength));
  out.push_back(uint8_t(pushLength >> 8));
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  out.push_back(kActionTrace);
  out.push_back(0);
}

}  // namespace

TMarkedMovie MarkMovieFrames(std::span<const uint8_t> movie, size_t maxSize) {
  if (movie.size() < kHeaderSize) throw EMovieHeaderError("the movie's header is truncated");
  const char kind = char(movie[0]);
  if (!((kind == 'F' || kind == 'C' || kind == 'Z') && movie[1] == 'W' && movie[2] == 'S'))
    throw EMovieHeaderError("not a Flash movie");
  const size_t length = ReadLe32(&movie[4]);
  // The length counts the header too, so a smaller one would make the subtractions below wrap. The
  // upper limit is tested before any body is unpacked.
  if (length < kHeaderSize || length > maxSize) throw EMovieHeaderError("the movie's length is out of range");
  // The whole movie, uncompressed: header, then body.
  std::vector<uint8_t> whole(movie.begin(), movie.begin() + kHeaderSize);
  std::vector<uint8_t> body;
  if (kind == 'C') {
    body = InflateMovieBody(movie.subspan(kHeaderSize), length - kHeaderSize, true);
  } else if (kind == 'Z') {
    if (movie.size() < kLzmaDataStart) throw EMovieHeaderError("the movie's header is truncated");
    try {
      body = DecodeLzma(movie.subspan(12, 5), movie.subspan(kLzmaDataStart), length - kHeaderSize);
    } catch (const ELzmaError& error) {
      throw EMovieHeaderError(std::string("the movie's compressed body cannot be decoded: ") + error.what());
    }
  } else {
    body.assign(movie.begin() + kHeaderSize, movie.begin() + std::min(movie.size(), length));
  }
  const std::span<const uint8_t> b(body);
  // Frame rectangle, then rate (8.8) and count.
  if (b.empty()) throw EMovieHeaderError("the movie's header is truncated");
  // Five bits give the width of the four numbers that follow: width 15 makes 65 bits, rounded up
  // to 9 bytes.
  const size_t rectBits = 5 + 4 * size_t(b[0] >> 3);
  size_t at = (rectBits + 7) / 8;
  if (at + 4 > b.size()) throw EMovieHeaderError("the movie's header is truncated");
  TMarkedMovie result;
  result.FrameRate = b[at + 1] + b[at] / 256.0;
  result.FrameCount = ReadLe16(&b[at + 2]);
  at += 4;

  std::vector<uint8_t> marked(b.begin(), b.begin() + std::ptrdiff_t(at));
  uint32_t frame = 0;
  bool ended = false;
  while (!ended) {
    if (at + 2 > b.size()) throw EMovieHeaderError("the movie's tags are truncated");
    const uint16_t word = ReadLe16(&b[at]);
    const uint16_t code = word >> 6;
    size_t tagLength = word & 0x3F;
    size_t headerLength = 2;
    if (tagLength == 0x3F) {
      if (at + 6 > b.size()) throw EMovieHeaderError("the movie's tags are truncated");
      tagLength = ReadLe32(&b[at + 2]);
      headerLength = 6;
    }
    // The tag's header is known to lie within the body, so this subtraction cannot wrap; adding a
    // huge tagLength to `at` could, where size_t has 32 bits.
    if (tagLength > b.size() - at - headerLength) throw EMovieHeaderError("a tag of the movie reaches past its end");
    if (code == kTagFileAttributes && tagLength >= 1 && (b[at + headerLength] & kFileAttributesActionScript3))
      result.ActionScript3 = true;
    // Only the main timeline's frames: a sprite's lie inside its own tag, which is copied whole.
    if (code == kTagShowFrame) AppendFrameMark(marked, ++frame);
    // A mark has to be in place before its ShowFrame is copied, so that the action belongs to the
    // frame this tag ends.
    marked.insert(marked.end(), b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + headerLength + tagLength));
    at += headerLength + tagLength;
    ended = code == kTagEnd;
  }
  if (result.ActionScript3) {
    result.Bytes.assign(movie.begin(), movie.end());
    return result;
  }
  // The version byte stays as it was, but signature and length must describe the unpacked, longer
  // body.
  whole[0] = 'F';
  const size_t total = kHeaderSize + marked.size();
  for (int i = 0; i < 4; ++i) whole[4 + size_t(i)] = uint8_t(total >> (8 * i));
  whole.insert(whole.end(), marked.begin(), marked.end());
  result.Bytes = std::move(whole);
  result.Marked = true;
  return result;
}

}  // namespace saver
