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

// Mix4 with one weight for all 4 pixels (opaque sources, the fade), as two products: with the
// weight and its complement known for the whole row, src * a + dst * (255 - a) takes fewer
// operations than the single product of Mix16. No lane wraps: the sum is at most 65025.
inline __m128i MixConst16(__m128i s16, __m128i d16, __m128i a16, __m128i rest16) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, rest16));
  return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i MixConst4(__m128i s, __m128i d, __m128i a16, __m128i rest16) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(MixConst16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), a16, rest16),
                          MixConst16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), a16, rest16));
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
  const uint32_t opaqueWeight = BlendWeight(255, master);
  const __m128i weight = _mm_set1_epi16(int16_t(opaqueWeight));
  const __m128i rest = _mm_set1_epi16(int16_t(255 - opaqueWeight));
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
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), MixConst4(s, d, weight, rest));
      }
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Blend4(s, d, master16, fullMaster));
  }
  for (; i < count; ++i) dst[i] = BlendPixel(src[i], dst[i], master);
}

// ---- AVX2, 8 pixels at a time: mixed alphas as above, one shared weight as byte pairs --------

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

// One weight for all 8 pixels (opaque sources, the fade): (dst * (255 - a) + src * a) / 255,
// rounded, with a multiply-add of byte pairs instead of the widening and two products of Mix8.
// Each 16-bit lane holds a channel of both pixels, p in its low byte and q in its high one, p
// being the pixel whose weight k is at most 127: src with k = a when a <= 127, dst with
// k = 255 - a otherwise. maddubs gives (k - 1) p - (k + 1) q, a signed value within +-32640, and
// adding the lane itself (p + 256 q) makes it k p + (255 - k) q, the sum to divide, exact in 16
// bits; the division is that of Mix16x2. Per 8 pixels this is 2 unpacks and 8 operations
// against Mix8's 4 unpacks and 14: the blend of two pictures in the cache is bound by this count.
struct TPairWeight {
  bool SourceFirst;  // p is the source pixel
  int16_t Pair;      // the byte pair (k - 1, -1 - k) as maddubs reads it
};

inline TPairWeight PairWeightFor(uint32_t a) {
  const bool sourceFirst = a <= 127;
  const int32_t k = int32_t(sourceFirst ? a : 255 - a);
  return {sourceFirst, int16_t(uint16_t(uint8_t(k - 1)) | uint16_t(uint16_t(uint8_t(-1 - k)) << 8))};
}

SAVER_AVX2 inline __m256i MixPairs16(__m256i pairs, __m256i weight) {
  const __m256i t = _mm256_add_epi16(_mm256_maddubs_epi16(pairs, weight), pairs);
  return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// p and q as above; the unpacks and the pack work within each 128-bit half, so pixel order is kept.
SAVER_AVX2 inline __m256i MixPairs8(__m256i p, __m256i q, __m256i weight) {
  return _mm256_packus_epi16(MixPairs16(_mm256_unpacklo_epi8(p, q), weight),
                             MixPairs16(_mm256_unpackhi_epi8(p, q), weight));
}

// The row loop, with the order of the pairs fixed for the whole row.
template <bool kSourceFirst>
SAVER_AVX2 size_t BlendRunAvx2(TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  const bool fullMaster = master == 255;
  const __m256i master16 = _mm256_set1_epi16(master);
  const __m256i alphaMask = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i weight = _mm256_set1_epi16(PairWeightFor(BlendWeight(255, master)).Pair);  // of an opaque pixel
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    // All alphas 255, then all 0, each in one test.
    if (_mm256_testc_si256(s, alphaMask)) {
      if (fullMaster) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      } else {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            kSourceFirst ? MixPairs8(s, d, weight) : MixPairs8(d, s, weight));
      }
      continue;
    }
    if (_mm256_testz_si256(s, alphaMask)) continue;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Blend8(s, d, master16, fullMaster));
  }
  return i;
}

SAVER_AVX2 void BlendRowAvx2(TColor32* dst, const TColor32* src, size_t count, uint8_t master) {
  if (master == 0) return;
  const size_t i = PairWeightFor(BlendWeight(255, master)).SourceFirst
                       ? BlendRunAvx2<true>(dst, src, count, master)
                       : BlendRunAvx2<false>(dst, src, count, master);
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

// The same mix 8 pixels at a time, as byte pairs (MixPairs8) with the order fixed for the row.
template <bool kSourceFirst>
SAVER_AVX2 size_t MixRunAvx2(TColor32* dst, const TColor32* over, const TColor32* under, size_t count,
                             uint32_t a) {
  const __m256i weight = _mm256_set1_epi16(PairWeightFor(a).Pair);
  const __m256i opaque = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    // The source alpha lane is mixed as 255, which gives dstA + (255 - dstA) * a / 255.
    const __m256i s =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i)), opaque);
    const __m256i d = under ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i)) : zero;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        kSourceFirst ? MixPairs8(s, d, weight) : MixPairs8(d, s, weight));
  }
  return i;
}

SAVER_AVX2 void MixRowAvx2(TColor32* dst, const TColor32* over, const TColor32* under,
                           size_t count, uint32_t a) {
  const size_t i = PairWeightFor(a).SourceFirst ? MixRunAvx2<true>(dst, over, under, count, a)
                                                : MixRunAvx2<false>(dst, over, under, count, a);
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
