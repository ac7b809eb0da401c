// Animated PNG: the frames are written whole (no offsets, no blending), each deflated by zlib.
#include "backends/codecs/apng_file.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace saver {

namespace {

// Builds the file as a run of chunks, each with a length, a four-letter type, its data and a
// checksum, and all numbers high byte first. SaveAnimatedPng writes the signature, the header and
// the frame count, then for each frame a control chunk followed by the pixels that Deflated packs.
// The sequence number is the one value carried from frame to frame.
void PutU32(std::string& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

// The length counts the data alone, while the CRC covers type and data, so those two are joined
// first.
void PutChunk(std::ofstream& file, const char* type, const std::string& data) {
  std::string chunk;
  PutU32(chunk, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  chunk += body;
  PutU32(chunk, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  file.write(chunk.data(), std::streamsize(chunk.size()));
}

std::string Deflated(const TBitmap32& frame) {
  std::string raw;
  // One filter byte leads each row: a 2 by 2 frame takes 2 * (2 * 4 + 1) = 18 bytes.
  raw.reserve(size_t(frame.Height()) * (size_t(frame.Width()) * 4 + 1));
  for (int32_t y = 0; y < frame.Height(); ++y) {
    raw += char(0);  // no filter
    const TColor32* row = frame.ScanLine(y);
    for (int32_t x = 0; x < frame.Width(); ++x) {
      raw += char(RedComponent(row[x]));
      raw += char(GreenComponent(row[x]));
      raw += char(BlueComponent(row[x]));
      raw += char(AlphaComponent(row[x]));
    }
  }
  // The bound is the worst case; compress2 replaces it with the real length, to which the string
  // is then cut.
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), 6) != Z_OK)
    throw std::runtime_error("cannot compress an animation frame");
  packed.resize(size);
  return packed;
}

}  // namespace

void SaveAnimatedPng(const std::vector<TApngFrame>& frames, const std::string& path) {
  if (frames.empty()) throw std::invalid_argument("an animation needs a frame");
  std::ofstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot create " + path);
  const uint32_t w = uint32_t(frames.front().Picture.Width()), h = uint32_t(frames.front().Picture.Height());
  file.write("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, w);
  PutU32(header, h);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
  PutChunk(file, "IHDR", header);
  std::string control;
  PutU32(control, uint32_t(frames.size()));
  PutU32(control, 0);  // loop for ever
  PutChunk(file, "acTL", control);
  // Control and fdAT chunks draw on one count, and IDAT has no number: three frames give fcTL 0,
  // fcTL 1, fdAT 2, fcTL 3, fdAT 4.
  uint32_t sequence = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string fc;
    PutU32(fc, sequence++);
    PutU32(fc, w);
    PutU32(fc, h);
    PutU32(fc, 0);
    PutU32(fc, 0);
    fc += char(frames[i].DelayMs >> 8);
    fc += char(frames[i].DelayMs);
    // The delay is a fraction of a second, so a denominator of 1000 lets DelayMs stand as the
    // numerator.
    fc += char(1000 >> 8);
    fc += char(1000 & 0xFF);
    fc += char(0);  // dispose: none
    fc += char(0);  // blend: source
    PutChunk(file, "fcTL", fc);
    const std::string data = Deflated(frames[i].Picture);
    if (i == 0) {
      PutChunk(file, "IDAT", data);
    } else {
      std::string fd;
      PutU32(fd, sequence++);
      PutChunk(file, "fdAT", fd + data);
    }
  }
  PutChunk(file, "IEND", "");
  // A failed write leaves the stream in its failed state, so this one check covers the chunks
  // before it too.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace saver
