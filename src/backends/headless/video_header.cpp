#include "backends/headless/video_header.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <vector>

#include "text/byte_order.h"

namespace saver {

namespace {

// Headers are read from at most this many bytes of a file (or of a movie box).
constexpr uint64_t kMaxHeaderBytes = 16u << 20;

uint64_t Be(const unsigned char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// At most `count` bytes from `at`, and never more than the file has there: a box may claim any
// size, and a short file must not cost a buffer of that size.
std::vector<unsigned char> ReadAt(std::ifstream& in, uint64_t at, uint64_t count) {
  in.clear();
  in.seekg(0, std::ios::end);
  const uint64_t length = in.tellg() < 0 ? 0 : uint64_t(in.tellg());
  const uint64_t there = at < length ? length - at : 0;
  std::vector<unsigned char> bytes(size_t(std::min({count, kMaxHeaderBytes, there})));
  in.clear();
  in.seekg(std::streamoff(at));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

int32_t Dimension(uint64_t v) { return int32_t(std::min<uint64_t>(v, 65535)); }

// ---- MPEG-4 and QuickTime: boxes of a 32-bit size (1: a 64-bit size follows; 0: to the end)
// and a four-letter type.
struct TBox {
  char Type[5] = {};
  size_t Body = 0, End = 0;  // within the buffer
};

std::optional<TBox> BoxAt(const std::vector<unsigned char>& b, size_t at, size_t end) {
  if (at + 8 > end) return std::nullopt;
  uint64_t size = Be(&b[at], 4);
  TBox box;
  std::memcpy(box.Type, &b[at + 4], 4);
  box.Body = at + 8;
  if (size == 1) {
    if (at + 16 > end) return std::nullopt;
    size = Be(&b[at + 8], 8);
    box.Body = at + 16;
  } else if (size == 0) {
    size = end - at;
  }
  if (size < box.Body - at || size > end - at) return std::nullopt;
  box.End = at + size_t(size);
  return box;
}

// Calls `visit` with each box from `at` up to `end` until it returns false or a box is damaged.
template <class TVisit>
void ForEachBox(const std::vector<unsigned char>& b, size_t at, size_t end, TVisit visit) {
  while (const std::optional<TBox> box = BoxAt(b, at, end)) {
    if (!visit(*box)) return;
    at = box->End;
  }
}

// The movie header's length and the first track header with a picture size, within moov.
std::optional<TVideoHeader> ParseMovie(const std::vector<unsigned char>& b, size_t from, size_t end) {
  TVideoHeader header;
  bool haveLength = false;
  bool damaged = false;
  ForEachBox(b, from, end, [&](const TBox& box) {
    const size_t p = box.Body, n = box.End - box.Body;
    if (std::strcmp(box.Type, "mvhd") == 0 && n >= 4) {
      const bool wide = b[p] == 1;
      const uint64_t scale = n < (wide ? 32u : 20u) ? 0 : Be(&b[p + (wide ? 20 : 12)], 4);
      if (scale == 0) {
        damaged = true;
        return false;
      }
      const uint64_t duration = wide ? Be(&b[p + 24], 8) : Be(&b[p + 16], 4);
      header.LengthMs = duration / scale * 1000 + duration % scale * 1000 / scale;
      haveLength = true;
    } else if (std::strcmp(box.Type, "trak") == 0 && header.Width == 0) {
      ForEachBox(b, p, box.End, [&](const TBox& child) {
        if (std::strcmp(child.Type, "tkhd") != 0) return true;
        const size_t q = child.Body;
        const bool wide = child.End > q && b[q] == 1;
        const size_t size = q + (wide ? 96 : 84);  // width and height end the header, 16.16 fixed
        if (size <= child.End) {
          header.Width = Dimension(Be(&b[size - 8], 4) >> 16);
          header.Height = Dimension(Be(&b[size - 4], 4) >> 16);
          if (header.Width == 0 || header.Height == 0) header.Width = header.Height = 0;
        }
        return false;
      });
    }
    return true;
  });
  if (damaged || !haveLength) return std::nullopt;
  return header;
}

// ---- Matroska and WebM: EBML elements, each an ID and a size of variable length.
struct TElement {
  uint32_t Id = 0;
  size_t Body = 0, End = 0;
};

constexpr uint32_t kEbml = 0x1A45DFA3, kSegment = 0x18538067, kInfo = 0x1549A966, kTracks = 0x1654AE6B,
                   kTrackEntry = 0xAE, kTrackType = 0x83, kVideo = 0xE0, kPixelWidth = 0xB0, kPixelHeight = 0xBA,
                   kTimestampScale = 0x2AD7B1, kDuration = 0x4489, kCluster = 0x1F43B675;

// An element whose body reaches past `end` is damaged, unless it may run over (the segment,
// which is read only as far as its head).
std::optional<TElement> ElementAt(const std::vector<unsigned char>& b, size_t at, size_t end,
                                  bool mayRunOver = false) {
  if (at >= end || b[at] == 0) return std::nullopt;
  const size_t idLength = size_t(std::countl_zero(b[at])) + 1;
  if (idLength > 4 || at + idLength >= end) return std::nullopt;
  TElement e;
  e.Id = uint32_t(Be(&b[at], idLength));
  const size_t s = at + idLength;
  if (b[s] == 0) return std::nullopt;
  const size_t sizeLength = size_t(std::countl_zero(b[s])) + 1;
  if (s + sizeLength > end) return std::nullopt;
  uint64_t size = Be(&b[s], sizeLength) & ((uint64_t(1) << (7 * sizeLength)) - 1);
  const bool unknown = size == (uint64_t(1) << (7 * sizeLength)) - 1;
  e.Body = s + sizeLength;
  // An element of unknown size (a segment written live) runs to the end of what was read.
  if (!unknown && size > end - e.Body && !mayRunOver) return std::nullopt;
  e.End = unknown || size > end - e.Body ? end : e.Body + size_t(size);
  return e;
}

// Calls `visit` with each element from `at` up to `end` until it returns false or an element is
// damaged.
template <class TVisit>
void ForEachElement(const std::vector<unsigned char>& b, size_t at, size_t end, TVisit visit) {
  while (const std::optional<TElement> e = ElementAt(b, at, end)) {
    if (!visit(*e)) return;
    at = e->End;
  }
}

uint64_t UnsignedOf(const std::vector<unsigned char>& b, const TElement& e) {
  return e.End == e.Body ? 0 : Be(&b[e.Body], std::min<size_t>(8, e.End - e.Body));
}

double FloatOf(const std::vector<unsigned char>& b, const TElement& e) {
  if (e.End - e.Body == 4) return double(std::bit_cast<float>(uint32_t(Be(&b[e.Body], 4))));
  if (e.End - e.Body == 8) return std::bit_cast<double>(Be(&b[e.Body], 8));
  return 0;
}

}  // namespace

std::optional<TVideoHeader> ReadAviHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12 + 12 + 8 + 40];
  // RIFF "AVI ", the "hdrl" list, and its "avih" main header first of all.
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "AVI ", 4) != 0 || std::memcmp(head + 12, "LIST", 4) != 0 ||
      std::memcmp(head + 20, "hdrl", 4) != 0 || std::memcmp(head + 24, "avih", 4) != 0)
    return std::nullopt;
  const unsigned char* avih = head + 32;
  TVideoHeader header;
  header.LengthMs = uint64_t(ReadLe32(avih)) * ReadLe32(avih + 16) / 1000;
  header.Width = Dimension(ReadLe32(avih + 32));
  header.Height = Dimension(ReadLe32(avih + 36));
  return header;
}

std::optional<TVideoHeader> ReadIsoMediaHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const uint64_t fileSize = uint64_t(in.tellg());
  // The top-level boxes, by their headers alone, up to the movie box (first or last in the file).
  bool first = true;
  for (uint64_t at = 0; at + 8 <= fileSize;) {
    const std::vector<unsigned char> head = ReadAt(in, at, 16);
    if (head.size() < 8) return std::nullopt;
    uint64_t size = Be(head.data(), 4), body = 8;
    if (size == 1) {
      if (head.size() < 16) return std::nullopt;
      size = Be(head.data() + 8, 8);
      body = 16;
    } else if (size == 0) {
      size = fileSize - at;
    }
    const std::string type(reinterpret_cast<const char*>(head.data()) + 4, 4);
    // A media file opens with its type, or (older QuickTime) with one of these boxes.
    if (first && type != "ftyp" && type != "moov" && type != "mdat" && type != "wide" && type != "free" &&
        type != "skip")
      return std::nullopt;
    first = false;
    if (size < body || size > fileSize - at) return std::nullopt;
    if (type == "moov") {
      if (size > kMaxHeaderBytes) return std::nullopt;
      const std::vector<unsigned char> movie = ReadAt(in, at + body, size - body);
      if (movie.size() != size - body) return std::nullopt;
      return ParseMovie(movie, 0, movie.size());
    }
    at += size;
  }
  return std::nullopt;
}

std::optional<TVideoHeader> ReadMatroskaHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The segment's information and tracks come before its clusters, near the start of the file.
  const std::vector<unsigned char> b = ReadAt(in, 0, 1u << 20);
  const auto ebml = ElementAt(b, 0, b.size());
  if (!ebml || ebml->Id != kEbml) return std::nullopt;
  const auto segment = ElementAt(b, ebml->End, b.size(), true);
  if (!segment || segment->Id != kSegment) return std::nullopt;
  uint64_t scale = 1000000;  // nanoseconds per timestamp unit
  double duration = -1;
  TVideoHeader header;
  ForEachElement(b, segment->Body, segment->End, [&](const TElement& e) {
    if (e.Id == kCluster) return false;
    if (e.Id == kInfo) {
      ForEachElement(b, e.Body, e.End, [&](const TElement& f) {
        if (f.Id == kTimestampScale) scale = UnsignedOf(b, f);
        if (f.Id == kDuration) duration = FloatOf(b, f);
        return true;
      });
    } else if (e.Id == kTracks && header.Width == 0) {
      ForEachElement(b, e.Body, e.End, [&](const TElement& track) {
        if (track.Id != kTrackEntry) return true;
        uint64_t type = 0, w = 0, h = 0;
        ForEachElement(b, track.Body, track.End, [&](const TElement& f) {
          if (f.Id == kTrackType) type = UnsignedOf(b, f);
          if (f.Id == kVideo)
            ForEachElement(b, f.Body, f.End, [&](const TElement& g) {
              if (g.Id == kPixelWidth) w = UnsignedOf(b, g);
              if (g.Id == kPixelHeight) h = UnsignedOf(b, g);
              return true;
            });
          return true;
        });
        if (type != 1 || w == 0 || h == 0) return true;
        header.Width = Dimension(w);
        header.Height = Dimension(h);
        return false;
      });
    }
    return true;
  });
  if (!(duration >= 0) || scale == 0 || duration * double(scale) / 1e6 > 1e15) return std::nullopt;
  header.LengthMs = uint64_t(duration * double(scale) / 1e6);
  return header;
}

std::optional<TVideoHeader> ReadVideoHeader(const std::string& path) {
  if (auto avi = ReadAviHeader(path)) return avi;
  if (auto iso = ReadIsoMediaHeader(path)) return iso;
  return ReadMatroskaHeader(path);
}

}  // namespace saver
