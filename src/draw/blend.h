#pragma once
// Source-over blending of 32-bit pixels by alpha, as every blend-mode draw does it.
//
// For a source pixel of alpha A drawn with master alpha M, the weight is a = A * M / 255
// (integer division). Each colour channel becomes dst + (src - dst) * a / 255, rounded to the
// nearest integer. The destination alpha becomes dstA + (255 - dstA) * a / 255 (rounded): an
// opaque destination stays opaque, a transparent one takes the weight, so layers composed over
// a transparent bitmap and then over a frame cover it as the source alpha said.
#include <cstddef>
#include <cstdint>

#include "draw/simd.h"
#include "draw/types.h"

namespace saver {

// a = alpha * master / 255, truncated.
constexpr uint32_t BlendWeight(uint32_t alpha, uint32_t master) { return alpha * master / 255; }

// v / 255 rounded to the nearest integer, exact for 0 <= v <= 65025 (255 * 255).
constexpr uint32_t Div255Round(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

// Mixes one channel value: (dst * (255 - a) + src * a) / 255, rounded.
constexpr uint32_t BlendChannel(uint32_t src, uint32_t dst, uint32_t a) {
  return Div255Round(dst * (255 - a) + src * a);
}

// One pixel of a blend-mode draw (the plain definition the row routines must reproduce exactly).
constexpr TColor32 BlendPixel(TColor32 src, TColor32 dst, uint8_t master) {
  const uint32_t a = BlendWeight(AlphaComponent(src), master);
  return (BlendChannel(255, AlphaComponent(dst), a) << 24) |
         (BlendChannel(RedComponent(src), RedComponent(dst), a) << 16) |
         (BlendChannel(GreenComponent(src), GreenComponent(dst), a) << 8) |
         BlendChannel(BlueComponent(src), BlueComponent(dst), a);
}

// Blends count pixels of src over dst with the given master alpha. src and dst must not overlap
// unless they are the same row. Uses the widest instruction set the processor has.
void BlendRow(TColor32* dst, const TColor32* src, size_t count, uint8_t master);

// BlendRow on a given instruction set (the best available one when it is missing), so that every
// path can be checked on one machine.
void BlendRowWith(TSimdLevel level, TColor32* dst, const TColor32* src, size_t count, uint8_t master);

// One frame row of a whole-picture fade: dst = `over`, made opaque, drawn in blend mode with
// weight `a` (0..255) onto `under`, or onto transparent black when `under` is null. Bit for bit
// BlendPixel(over | opaque, under or 0, a), in one pass instead of a copy followed by a blend.
// dst may be `under` itself.
void MixRow(TColor32* dst, const TColor32* over, const TColor32* under, size_t count, uint32_t a);
void MixRowWith(TSimdLevel level, TColor32* dst, const TColor32* over, const TColor32* under,
                size_t count, uint32_t a);

namespace ref {
// The plain per-pixel loops the optimised rows are checked against.
void BlendRow(TColor32* dst, const TColor32* src, size_t count, uint8_t master);
void MixRow(TColor32* dst, const TColor32* over, const TColor32* under, size_t count, uint32_t a);
}  // namespace ref

}  // namespace saver
