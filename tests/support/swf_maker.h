#pragma once
// Small Flash movies made by the tests: a stage of a given size, rate and background colour with
// one filled rectangle that crosses the stage from left to right, one step per frame, and
// optionally a stop action on the last frame (else the movie loops). Stored (FWS) or
// zlib-compressed (CWS).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace saver::testing {

struct TSwfSpec {
  int Width = 550, Height = 400;  // pixels
  int FrameRate = 24;
  int Frames = 48;
  uint32_t Background = 0x203040;  // 0xRRGGBB
  uint32_t ShapeColour = 0xF02010;
  int ShapeWidth = 100, ShapeHeight = 100;
  bool StopAtEnd = true;
  bool Compressed = false;
  int Version = 6;
  // Addresses the movie asks for on its first frame: getURL(url, target) ("_blank" opens a
  // window, "_level1" loads a movie, "" goes there).
  std::vector<std::pair<std::string, std::string>> FirstFrameUrls;
};

class TSwfBits {
 public:
  void Bits(uint32_t value, int count) {
    for (int k = count - 1; k >= 0; --k) {
      if (FUsed == 0) FBytes.push_back(0);
      if ((value >> k) & 1u) FBytes.back() |= uint8_t(0x80 >> FUsed);
      FUsed = (FUsed + 1) % 8;
    }
  }
  void Signed(int32_t value, int count) { Bits(uint32_t(value) & ((count == 32) ? ~0u : ((1u << count) - 1)), count); }
  void Align() { FUsed = 0; }
  void Byte(uint8_t b) {
    Align();
    FBytes.push_back(b);
  }
  void U16(uint16_t v) {
    Byte(uint8_t(v));
    Byte(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int s = 0; s < 32; s += 8) Byte(uint8_t(v >> s));
  }
  void Rgb(uint32_t rgb) {
    Byte(uint8_t(rgb >> 16));
    Byte(uint8_t(rgb >> 8));
    Byte(uint8_t(rgb));
  }
  // Bits a signed value needs.
  static int SignedBits(int32_t v) {
    int n = 1;
    while (v < -(1 << (n - 1)) || v >= (1 << (n - 1))) ++n;
    return n;
  }
  void Rect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
    int n = 1;
    for (int32_t v : {xmin, xmax, ymin, ymax}) n = std::max(n, SignedBits(v));
    Bits(uint32_t(n), 5);
    for (int32_t v : {xmin, xmax, ymin, ymax}) Signed(v, n);
    Align();
  }
  std::vector<uint8_t>& Bytes() { return FBytes; }

 private:
  std::vector<uint8_t> FBytes;
  int FUsed = 0;
};

inline void AppendSwfTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body) {
  if (body.size() < 0x3F) {
    const uint16_t w = uint16_t(code << 6 | body.size());
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  } else {
    const uint16_t w = uint16_t(code << 6 | 0x3F);
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
    for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(body.size() >> s));
  }
  out.insert(out.end(), body.begin(), body.end());
}

// The shape's left edge in pixels at a frame (1-based): it crosses the stage once.
inline int SwfShapeLeft(const TSwfSpec& spec, int frame) {
  const int travel = spec.Width - spec.ShapeWidth;
  return spec.Frames > 1 ? travel * (frame - 1) / (spec.Frames - 1) : 0;
}

inline std::vector<uint8_t> MakeSwf(const TSwfSpec& spec) {
  constexpr int kTwips = 20;
  std::vector<uint8_t> body;
  {
    TSwfBits header;
    header.Rect(0, spec.Width * kTwips, 0, spec.Height * kTwips);
    header.Byte(0);
    header.Byte(uint8_t(spec.FrameRate));
    header.U16(uint16_t(spec.Frames));
    body = header.Bytes();
  }
  {
    TSwfBits bg;
    bg.Rgb(spec.Background);
    AppendSwfTag(body, 9, bg.Bytes());
  }
  {
    // DefineShape: one solid fill, a rectangle drawn clockwise with the fill on its right.
    const int w = spec.ShapeWidth * kTwips, h = spec.ShapeHeight * kTwips;
    TSwfBits s;
    s.U16(1);
    s.Rect(0, w, 0, h);
    s.Byte(1);
    s.Byte(0x00);
    s.Rgb(spec.ShapeColour);
    s.Byte(0);
    s.Bits(1, 4);
    s.Bits(0, 4);
    // Style change: fill style 1, move to (0, 0).
    s.Bits(0, 1);
    s.Bits(0b00101, 5);
    s.Bits(1, 5);
    s.Signed(0, 1);
    s.Signed(0, 1);
    s.Bits(1, 1);
    auto edge = [&](int32_t dx, int32_t dy) {
      const int32_t v = dx != 0 ? dx : dy;
      const int n = std::max(2, TSwfBits::SignedBits(v));
      s.Bits(1, 1);
      s.Bits(1, 1);
      s.Bits(uint32_t(n - 2), 4);
      s.Bits(0, 1);
      s.Bits(dx != 0 ? 0 : 1, 1);
      s.Signed(v, n);
    };
    edge(w, 0);
    edge(0, h);
    edge(-w, 0);
    edge(0, -h);
    s.Bits(0, 6);
    AppendSwfTag(body, 2, s.Bytes());
  }
  const int top = (spec.Height - spec.ShapeHeight) / 2;
  for (int frame = 1; frame <= spec.Frames; ++frame) {
    TSwfBits p;
    p.Byte(frame == 1 ? 0x06 : 0x05);
    p.U16(1);
    if (frame == 1) p.U16(1);
    const int32_t x = SwfShapeLeft(spec, frame) * kTwips, y = top * kTwips;
    const int n = std::max(TSwfBits::SignedBits(x), TSwfBits::SignedBits(y));
    p.Bits(0, 1);
    p.Bits(0, 1);
    p.Bits(uint32_t(n), 5);
    p.Signed(x, n);
    p.Signed(y, n);
    AppendSwfTag(body, 26, p.Bytes());
    if (frame == 1 && !spec.FirstFrameUrls.empty()) {
      std::vector<uint8_t> actions;
      for (const auto& [url, target] : spec.FirstFrameUrls) {
        const size_t length = url.size() + 1 + target.size() + 1;
        actions.push_back(0x83);
        actions.push_back(uint8_t(length));
        actions.push_back(uint8_t(length >> 8));
        actions.insert(actions.end(), url.begin(), url.end());
        actions.push_back(0);
        actions.insert(actions.end(), target.begin(), target.end());
        actions.push_back(0);
      }
      actions.push_back(0);
      AppendSwfTag(body, 12, actions);
    }
    if (frame == spec.Frames && spec.StopAtEnd) AppendSwfTag(body, 12, {0x07, 0x00});
    AppendSwfTag(body, 1, {});
  }
  AppendSwfTag(body, 0, {});

  std::vector<uint8_t> out = {uint8_t(spec.Compressed ? 'C' : 'F'), 'W', 'S', uint8_t(spec.Version)};
  const uint32_t length = uint32_t(8 + body.size());
  for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(length >> s));
  if (!spec.Compressed) {
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  uLongf bound = compressBound(uLong(body.size()));
  std::vector<uint8_t> packed(bound);
  if (compress2(packed.data(), &bound, body.data(), uLong(body.size()), 9) != Z_OK) throw std::runtime_error("zlib");
  packed.resize(bound);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace saver::testing
