#include "draw/blend.h"

#if SAVER_X86_SIMD
#include <immintrin.h>
#endif

namespace saver {

namespace {

#if SAVER_X86_SIMD

// ---- SSE2, 4 pixels at a time ----------------------------------------------------------------

// dst * (255 - a) + src * a, divided by 255 with rounding, for 16-bit channel lanes.
// round(t / 255) == ((t + 128) * 257) >> 16 for every t up to 65025, so the result is bit for bit
// Div255Round; t itself fits an unsigned 16-bit lane.
inline __m128i Mix16(__m128i s16, __m128i d16, __m128i a16) {
  // As d * 255 + (s - d) * a; the product wraps in 16 bits, the sum comes out right modulo 2^16.
  const __m128i t = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(d16, 8), d16),
                                  _mm_mullo_epi16(_mm_sub_epi16(s16, d16), a16));
  return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// s must carry alpha 255 in every pixel: the alpha lane then becomes dstA + (255 - dstA) * a / 255.
inline __m128i Mix4(__m128i s, __m128i d, __m128i aLo, __m128i aHi) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(Mix16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), aLo),
                          Mix16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), aHi));
}

// Pixels of different alphas: the weight of each pixel in all four of its channel lanes.
inline __m128i Blend4(__m128i s, __m128i d, __m128i master16, bool fullMaster) {
  __m128i a = _mm_srli_epi32(s, 24);
  if (!fullMaster) {
    // floor(x / 255) for x = alpha * master <= 65025 is (x + 1 + (x >> 8)) >> 8; the upper
    // halves of the 32-bit lanes stay 0.
    const __m128i x = _mm_mullo_epi16(a, master16);
    a = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
  }
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // weight in both 16-bit halves
  const __m128i aLo = _mm_unpacklo_epi32(a, a), aHi = _mm_unpackhi_epi32(a, a);
  return Mix4(_mm_or_si128(s, _mm_set1_epi32(int32_t(0xFF000000u))), d, aLo, aHi);
}

void BlendRowSse2(TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  if (master == 0) return;
  const bool fullMaster = master == 255;
  const __m128i master16 = _mm_set1_epi16(master);
  const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  const __m128i weight = _mm_set1_epi16(int16_t(BlendWeight(255, master)));  // of an opaque pixel
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i alphas = _mm_and_si128(s, alphaMask);
    // Opaque pixels (pictures) share one weight; transparent ones (outside masks, layers) are
    // skipped. Both are far more common than mixed alphas.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaMask)) == 0xFFFF) {
      if (fullMaster) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      } else {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Mix4(s, d, weight, weight));
      }
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Blend4(s, d, master16, fullMaster));
  }
  for (; i < count; ++i) dst[i] = BlendPixel(src[i], dst[i], master);
}

// ---- AVX2, 8 pixels at a time; the same arithmetic in 256-bit registers --------------------

#define SAVER_AVX2 __attribute__((target("avx2")))

SAVER_AVX2 inline __m256i Mix16x2(__m256i s16, __m256i d16, __m256i a16) {
  const __m256i t = _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(d16, 8), d16),
                                     _mm256_mullo_epi16(_mm256_sub_epi16(s16, d16), a16));
  return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The unpacks and the pack work within each 128-bit half, so pixel order is kept.
SAVER_AVX2 inline __m256i Mix8(__m256i s, __m256i d, __m256i aLo, __m256i aHi) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(Mix16x2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), aLo),
                             Mix16x2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), aHi));
}

SAVER_AVX2 inline __m256i Blend8(__m256i s, __m256i d, __m256i master16, bool fullMaster) {
  __m256i a = _mm256_srli_epi32(s, 24);
  if (!fullMaster) {
    const __m256i x = _mm256_mullo_epi16(a, master16);
    a = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
  }
  a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  const __m256i aLo = _mm256_unpacklo_epi32(a, a), aHi = _mm256_unpackhi_epi32(a, a);
  return Mix8(_mm256_or_si256(s, _mm256_set1_epi32(int32_t(0xFF000000u))), d, aLo, aHi);
}

SAVER_AVX2 void BlendRowAvx2(TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  if (master == 0) return;
  const bool fullMaster = master == 255;
  const __m256i master16 = _mm256_set1_epi16(master);
  const __m256i alphaMask = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weight = _mm256_set1_epi16(int16_t(BlendWeight(255, master)));
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i alphas = _mm256_and_si256(s, alphaMask);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, alphaMask)) == -1) {
      if (fullMaster) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      } else {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Mix8(s, d, weight, weight));
      }
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, zero)) == -1) continue;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Blend8(s, d, master16, fullMaster));
  }
  // Clean upper register halves before legacy SSE code runs (here the last 0 to 7 pixels, or
  // the caller's): dirty ones slow every later SSE instruction down several times.
  _mm256_zeroupper();
  BlendRowSse2(dst + i, src + i, count - i, master);
}

// The fade's mix, 4 pixels at a time: dst = over (opaque) by weight a onto under.
void MixRowSse2(TColor32* dst, const TColor32* over, const TColor32* under, size_t count, uint32_t a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weight = _mm_set1_epi16(int16_t(a));
  const __m128i rest = _mm_set1_epi16(int16_t(255 - a));
  const __m128i c128 = _mm_set1_epi16(128);
  const __m128i c257 = _mm_set1_epi16(257);
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    // The source alpha lane is mixed as 255, which gives dstA + (255 - dstA) * a / 255.
    const __m128i s =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i)), opaque);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), weight);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), weight);
    if (under) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
      lo = _mm_add_epi16(lo, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), rest));
      hi = _mm_add_epi16(hi, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), rest));
    }
    // round(t / 255) == ((t + 128) * 257) >> 16 for 0 <= t <= 65025.
    lo = _mm_mulhi_epu16(_mm_add_epi16(lo, c128), c257);
    hi = _mm_mulhi_epu16(_mm_add_epi16(hi, c128), c257);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  ref::MixRow(dst + i, over + i, under ? under + i : nullptr, count - i, a);
}

// The same mix 8 pixels at a time. The unpack and pack steps work within 128-bit lanes, so the
// pixel order comes out as it went in.
SAVER_AVX2 void MixRowAvx2(TColor32* dst, const TColor32* over, const TColor32* under,
                           size_t count, uint32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weight = _mm256_set1_epi16(int16_t(a));
  const __m256i rest = _mm256_set1_epi16(int16_t(255 - a));
  const __m256i c128 = _mm256_set1_epi16(128);
  const __m256i c257 = _mm256_set1_epi16(257);
  const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i)), opaque);
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), weight);
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), weight);
    if (under) {
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
      lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), rest));
      hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), rest));
    }
    lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, c128), c257);
    hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, c128), c257);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  // Leaving the wide registers dirty would slow every later SSE routine.
  _mm256_zeroupper();
  MixRowSse2(dst + i, over + i, under ? under + i : nullptr, count - i, a);
}

#endif  // SAVER_X86_SIMD

using TBlendRowFn = void (*)(TColor32*, const TColor32*, size_t, uint8_t);
using TMixRowFn = void (*)(TColor32*, const TColor32*, const TColor32*, size_t, uint32_t);

// The kernels of each level; a level this build or processor lacks falls to the best one there is.
struct TKernels {
  TBlendRowFn Blend;
  TMixRowFn Mix;
};

TKernels KernelsFor(TSimdLevel level) {
  if (!SimdLevelAvailable(level)) level = BestSimdLevel();
#if SAVER_X86_SIMD
  if (level == TSimdLevel::Avx2) return {BlendRowAvx2, MixRowAvx2};
  if (level == TSimdLevel::Sse2) return {BlendRowSse2, MixRowSse2};
#endif
  return {ref::BlendRow, ref::MixRow};
}

const TKernels& BestKernels() {
  static const TKernels kernels = KernelsFor(BestSimdLevel());
  return kernels;
}

}  // namespace

void BlendRow(TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  BestKernels().Blend(dst, src, count, master);
}

void BlendRowWith(TSimdLevel level, TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  KernelsFor(level).Blend(dst, src, count, master);
}

void MixRow(TColor32* dst, const TColor32* over, const TColor32* under, size_t count, uint32_t a) {
  BestKernels().Mix(dst, over, under, count, a);
}

void MixRowWith(TSimdLevel level, TColor32* dst, const TColor32* over, const TColor32* under,
                size_t count, uint32_t a) {
  KernelsFor(level).Mix(dst, over, under, count, a);
}

namespace ref {

void BlendRow(TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  for (size_t i = 0; i < count; ++i) dst[i] = BlendPixel(src[i], dst[i], master);
}

void MixRow(TColor32* dst, const TColor32* over, const TColor32* under, size_t count, uint32_t a) {
  for (size_t i = 0; i < count; ++i)
    dst[i] = BlendPixel(over[i] | 0xFF000000u, under ? under[i] : 0, uint8_t(a));
}

}  // namespace ref

}  // namespace saver
