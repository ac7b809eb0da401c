#pragma once
// The heads of video files as recorders write them, enough for a player to learn their length and
// size: an MPEG-4 file and a WebM file, written byte by byte.
#include <cstdint>
#include <cstring>
#include <string>

namespace saver::testing {

inline std::string Be32(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The head of an MPEG-4 file as phones write it (the media data first, the movie box last): a
// movie of `ms` milliseconds at a timescale of 600 whose one track is width x height.
inline std::string Mp4Head(uint32_t ms, uint32_t width, uint32_t height) {
  const auto box = [](const std::string& type, const std::string& body) {
    return Be32(uint32_t(8 + body.size())) + type + body;
  };
  const std::string mvhd = box("mvhd", Be32(0) + Be32(0) + Be32(0) + Be32(600) + Be32(ms * 600 / 1000) +
                                           std::string(80, '\0'));
  const std::string tkhd = box("tkhd", Be32(0) + std::string(72, '\0') + Be32(width << 16) + Be32(height << 16));
  return box("ftyp", "isom" + Be32(512) + "isomavc1") + box("mdat", std::string(64, '\x55')) +
         box("moov", mvhd + box("trak", tkhd));
}

// The head of a WebM file: an EBML header, and a segment whose information says `ms`
// milliseconds (at the default timestamp scale of 1 ms) and whose one video track is width x
// height, before a cluster.
inline std::string WebmHead(uint32_t ms, uint32_t width, uint32_t height) {
  // Elements of up to 127 bytes: the ID, a one-byte size, the body.
  const auto element = [](const std::string& id, const std::string& body) {
    return id + char(0x80 | body.size()) + body;
  };
  const auto u16 = [](uint32_t v) { return std::string{char(v >> 8), char(v)}; };
  const double duration = ms;
  uint64_t bits;
  std::memcpy(&bits, &duration, 8);
  std::string durationBytes;
  for (int i = 7; i >= 0; --i) durationBytes += char(bits >> (8 * i));
  const std::string info = element("\x15\x49\xA9\x66", element("\x2A\xD7\xB1", Be32(1000000)) +
                                                            element("\x44\x89", durationBytes));
  const std::string video = element("\xE0", element("\xB0", u16(width)) + element("\xBA", u16(height)));
  const std::string tracks =
      element("\x16\x54\xAE\x6B", element("\xAE", element("\xD7", "\x01") + element("\x83", "\x01") + video));
  const std::string cluster = element("\x1F\x43\xB6\x75", element("\xE7", "\x00"));
  const std::string segment = info + tracks + cluster;
  // The segment's size is written "unknown", as a live recording leaves it.
  return element("\x1A\x45\xDF\xA3", element("\x42\x82", "webm")) + "\x18\x53\x80\x67\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF" +
         segment;
}

}  // namespace saver::testing
