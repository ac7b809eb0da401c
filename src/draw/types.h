#pragma once
// Basic geometry and colour types shared by every drawing routine.
#include <cstdint>

namespace saver {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle as the windowing system has it: Left and Top inside, Right and Bottom outside.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect MakeRect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }

// A rectangle of the given size centred in `area` (odd leftovers go right and down).
inline TRect CentredRect(const TRect& area, int32_t width, int32_t height) {
  const int32_t left = area.Left + (area.Width() - width) / 2, top = area.Top + (area.Height() - height) / 2;
  return TRect{left, top, left + width, top + height};
}

inline TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
          a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
  if (r.IsEmpty()) return TRect{};
  return r;
}

// A 32-bit pixel as stored in memory: bytes blue, green, red, alpha (0xAARRGGBB as a
// little-endian word). Alpha 255 is opaque.
using TColor32 = uint32_t;

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr uint8_t RedComponent(TColor32 c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenComponent(TColor32 c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueComponent(TColor32 c) { return uint8_t(c); }
constexpr uint8_t AlphaComponent(TColor32 c) { return uint8_t(c >> 24); }

constexpr TColor32 kBlack32 = 0xFF000000u;
constexpr TColor32 kWhite32 = 0xFFFFFFFFu;

// A Windows colour value: 0x00BBGGRR. 0x1FFFFFFF means "no colour".
using TColor = int32_t;
constexpr TColor kColorNone = 0x1FFFFFFF;

}  // namespace saver
