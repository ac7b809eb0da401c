#include "draw/scale.h"

#include "draw/simd.h"
#if SAVER_X86_SIMD
#include <emmintrin.h>
#endif

#include <algorithm>
#include <vector>

#include "draw/blend.h"
#include "draw/column_gather.h"

namespace saver {

namespace {

using TWide = __int128;  // rectangle arithmetic of far-out zoom rectangles overflows 64 bits

// The mapping of one axis from destination coordinates to the clipped source span
// [ClipStart, ClipStart + ClipSize) of the source. Positions are kept as the numerator
// n = 2 * DstSize * (u - ClipStart), u being the source position of a pixel centre.
struct TAxis {
  int64_t DstOrigin = 0;   // dstRect.Left
  int64_t DstSize = 0;     // dstRect width
  int64_t SrcOffset = 0;   // srcRect.Left - ClipStart (0 or less)
  int64_t SrcSize = 0;     // srcRect width
  int64_t ClipSize = 0;    // width of the source part that exists
  int32_t Halvings = 0;    // number of 2:1 reductions before the bilinear filter
  int64_t HalvedSize = 0;  // ClipSize after the reductions

  TWide Numerator(int64_t x) const {
    return TWide(SrcOffset) * 2 * DstSize + (TWide(2) * (x - DstOrigin) + 1) * SrcSize;
  }
  bool Valid(int64_t x) const {
    const TWide n = Numerator(x);
    return n >= 0 && n < TWide(ClipSize) * 2 * DstSize;
  }
  int32_t Nearest(int64_t x) const { return int32_t(Numerator(x) / (TWide(2) * DstSize)); }
};

// A bilinear tap: the two neighbouring indices and the weight of the second (0..128).
struct TTap {
  int32_t I0 = 0;
  int32_t I1 = 0;
  int32_t F = 0;
};

TTap BilinearTap(const TAxis& a, int64_t x) {
  // Position in the halved span, in 1/65536 pixel, less half a pixel to address pixel centres.
  TWide p = a.Numerator(x) * a.HalvedSize * 65536 / (TWide(2) * a.DstSize * a.ClipSize) - 32768;
  p = std::clamp<TWide>(p, 0, TWide(a.HalvedSize - 1) << 16);
  TTap t;
  t.I0 = int32_t(p >> 16);
  t.F = int32_t((p >> 9) & 127);
  t.I1 = std::min<int32_t>(t.I0 + 1, int32_t(a.HalvedSize - 1));
  return t;
}

int32_t CountHalvings(int64_t srcSize, int64_t dstSize, int64_t clipSize) {
  int32_t k = 0;
  while (k < 40 && TWide(srcSize) > (TWide(dstSize) << (k + 1)) && (clipSize >> k) >= 2) ++k;
  return k;
}

// What one scaled draw touches: destination pixels [Left, Right) x [Top, Bottom) and the
// source part Clip; Empty when nothing is drawn.
struct TPlan {
  bool Empty = true;
  TAxis X, Y;
  TRect Clip;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

TPlan MakePlan(const TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
               TResampler resampler) {
  TPlan plan;
  const int64_t dw = int64_t(dstRect.Right) - dstRect.Left, dh = int64_t(dstRect.Bottom) - dstRect.Top;
  const int64_t sw = int64_t(srcRect.Right) - srcRect.Left, sh = int64_t(srcRect.Bottom) - srcRect.Top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return plan;
  const TRect clip = IntersectRect(srcRect, src.BoundsRect());
  const TRect visible = IntersectRect(dstRect, dst.BoundsRect());
  if (clip.IsEmpty() || visible.IsEmpty()) return plan;
  plan.Clip = clip;
  plan.X = TAxis{dstRect.Left, dw, int64_t(srcRect.Left) - clip.Left, sw, clip.Width(), 0, clip.Width()};
  plan.Y = TAxis{dstRect.Top, dh, int64_t(srcRect.Top) - clip.Top, sh, clip.Height(), 0, clip.Height()};
  if (resampler == TResampler::Bilinear) {
    plan.X.Halvings = CountHalvings(sw, dw, plan.X.ClipSize);
    plan.Y.Halvings = CountHalvings(sh, dh, plan.Y.ClipSize);
    plan.X.HalvedSize = plan.X.ClipSize >> plan.X.Halvings;
    plan.Y.HalvedSize = plan.Y.ClipSize >> plan.Y.Halvings;
  }
  // The valid positions are one run, since the numerator grows with the coordinate.
  int32_t l = visible.Left, r = visible.Right, t = visible.Top, b = visible.Bottom;
  while (l < r && !plan.X.Valid(l)) ++l;
  while (r > l && !plan.X.Valid(r - 1)) --r;
  while (t < b && !plan.Y.Valid(t)) ++t;
  while (b > t && !plan.Y.Valid(b - 1)) --b;
  if (l >= r || t >= b) return plan;
  plan.Left = l, plan.Right = r, plan.Top = t, plan.Bottom = b;
  plan.Empty = false;
  return plan;
}

// ---- optimised kernels -------------------------------------------------------------------

void HalveRows(TColor32* out, const TColor32* row0, const TColor32* row1, int32_t outWidth,
               bool halveX, bool halveY) {
  int32_t i = 0;
#if SAVER_X86_SIMD
  if (halveX && halveY) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    auto quad = [&](const TColor32* a, const TColor32* b) {
      const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
      const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
      const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
      const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
      const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
      return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
    };
    for (; i + 4 <= outWidth; i += 4) {
      const __m128i r0 = quad(row0 + 2 * i, row1 + 2 * i);
      const __m128i r1 = quad(row0 + 2 * i + 4, row1 + 2 * i + 4);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r0, r1));
    }
  } else if (halveX) {
    // (a + b + 1) >> 1 per byte is exactly what pavgb computes.
    for (; i + 4 <= outWidth; i += 4) {
      const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 2 * i)));
      const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + 2 * i + 4)));
      const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu8(even, odd));
    }
  } else {
    for (; i + 4 <= outWidth; i += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu8(a, b));
    }
  }
#endif
  for (; i < outWidth; ++i) {
    TColor32 c = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint32_t v;
      if (halveX && halveY) {
        v = (((row0[2 * i] >> shift) & 0xFF) + ((row0[2 * i + 1] >> shift) & 0xFF) +
             ((row1[2 * i] >> shift) & 0xFF) + ((row1[2 * i + 1] >> shift) & 0xFF) + 2) >> 2;
      } else if (halveX) {
        v = (((row0[2 * i] >> shift) & 0xFF) + ((row0[2 * i + 1] >> shift) & 0xFF) + 1) >> 1;
      } else {
        v = (((row0[i] >> shift) & 0xFF) + ((row1[i] >> shift) & 0xFF) + 1) >> 1;
      }
      c |= v << shift;
    }
    out[i] = c;
  }
}

// One output row of the bilinear filter. weights[i] holds (128 - fx) in its low and fx in its
// high 16 bits, the layout pmaddwd wants.
void BilinearRow(TColor32* out, const TColor32* row0, const TColor32* row1, int32_t fy,
                 const int32_t* x0, const int32_t* x1, const int32_t* weights, int32_t count) {
#if !SAVER_X86_SIMD
  // Vertical then horizontal, per channel, exactly as the SSE2 path below.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t wLeft = weights[i] & 0xFFFF, wRight = weights[i] >> 16;
    TColor32 c = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      auto channel = [shift](TColor32 p) { return int32_t((p >> shift) & 0xFF); };
      const int32_t left = channel(row0[x0[i]]) * 128 + (channel(row1[x0[i]]) - channel(row0[x0[i]])) * fy;
      const int32_t right = channel(row0[x1[i]]) * 128 + (channel(row1[x1[i]]) - channel(row0[x1[i]])) * fy;
      const int32_t v = (left * wLeft + right * wRight + 8192) >> 14;
      c |= TColor32(std::clamp(v, 0, 255)) << shift;
    }
    out[i] = c;
  }
#else
  const __m128i zero = _mm_setzero_si128();
  const __m128i fy16 = _mm_set1_epi16(int16_t(fy));
  const __m128i round = _mm_set1_epi32(8192);
  // Vertical then horizontal: v = a * 128 + (b - a) * fy stays within 0..32640 in 16 bits.
  auto vertical = [&](__m128i a, __m128i b) {
    return _mm_add_epi16(_mm_slli_epi16(a, 7), _mm_mullo_epi16(_mm_sub_epi16(b, a), fy16));
  };
  auto horizontal = [&](__m128i v, int32_t w) {
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    const __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32(w));
    return _mm_srli_epi32(_mm_add_epi32(sum, round), 14);
  };
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m128i pa = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row0[x0[i]])),
                                          _mm_cvtsi32_si128(int32_t(row0[x1[i]])));
    const __m128i pb = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row0[x0[i + 1]])),
                                          _mm_cvtsi32_si128(int32_t(row0[x1[i + 1]])));
    const __m128i qa = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row1[x0[i]])),
                                          _mm_cvtsi32_si128(int32_t(row1[x1[i]])));
    const __m128i qb = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row1[x0[i + 1]])),
                                          _mm_cvtsi32_si128(int32_t(row1[x1[i + 1]])));
    const __m128i p = _mm_unpacklo_epi64(pa, pb), q = _mm_unpacklo_epi64(qa, qb);
    const __m128i vlo = vertical(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
    const __m128i vhi = vertical(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
    const __m128i r = _mm_packs_epi32(horizontal(vlo, weights[i]), horizontal(vhi, weights[i + 1]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(r, r));
  }
  for (; i < count; ++i) {
    const __m128i p = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row0[x0[i]])),
                                         _mm_cvtsi32_si128(int32_t(row0[x1[i]])));
    const __m128i q = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(row1[x0[i]])),
                                         _mm_cvtsi32_si128(int32_t(row1[x1[i]])));
    const __m128i v = vertical(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
    const __m128i r = _mm_packs_epi32(horizontal(v, weights[i]), zero);
    out[i] = TColor32(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
  }
#endif
}

// Applies the halvings of the plan to its source part as whole bitmaps (the reference path).
template <typename THalve>
TBitmap32 HalveForPlan(const TBitmap32& src, const TPlan& plan, THalve halve) {
  int32_t kx = plan.X.Halvings, ky = plan.Y.Halvings;
  TBitmap32 cur = halve(src, plan.Clip, kx > 0, ky > 0);
  kx = std::max(kx - 1, 0), ky = std::max(ky - 1, 0);
  while (kx > 0 || ky > 0) {
    cur = halve(cur, cur.BoundsRect(), kx > 0, ky > 0);
    kx = std::max(kx - 1, 0), ky = std::max(ky - 1, 0);
  }
  return cur;
}

// The rows of the plan's source part after its halvings, made one at a time as the bilinear
// filter walks down, so that a large photo is read once and no reduced copy of it is stored.
// Every level rounds as HalveBitmap does, so the rows equal those of the reduced copy.
class THalvedRows {
 public:
  THalvedRows(const TBitmap32& src, const TPlan& plan) : FSrc(src), FClip(plan.Clip) {
    const int32_t levels = std::max(plan.X.Halvings, plan.Y.Halvings);
    int32_t w = plan.Clip.Width();
    FLevels.resize(size_t(levels) + 1);
    for (int32_t j = 1; j <= levels; ++j) {
      TLevel& l = FLevels[size_t(j)];
      l.HalveX = j <= plan.X.Halvings;
      l.HalveY = j <= plan.Y.Halvings;
      w = l.HalveX ? w / 2 : w;
      l.Width = w;
      // Two rows for the level above to combine; the last level keeps the two rows in use.
      l.A.resize(size_t(w));
      l.B.resize(size_t(w));
    }
  }

  // Row r of the last level. Rows are asked for from the top down, two at a time, so the row
  // to replace is the upper one of the two kept.
  const TColor32* Row(int32_t r) {
    TLevel& last = FLevels.back();
    if (FLevels.size() == 1) return FSrc.ScanLine(FClip.Top + r) + FClip.Left;
    if (last.RowA == r) return last.A.data();
    if (last.RowB == r) return last.B.data();
    const bool intoA = last.RowA < last.RowB;
    std::vector<TColor32>& into = intoA ? last.A : last.B;
    Make(int32_t(FLevels.size()) - 1, r, into.data());
    (intoA ? last.RowA : last.RowB) = r;
    return into.data();
  }

 private:
  struct TLevel {
    bool HalveX = false, HalveY = false;
    int32_t Width = 0;
    std::vector<TColor32> A, B;
    int32_t RowA = -1, RowB = -1;
  };

  // Writes row r of level j into out (level 0 is the source part itself).
  const TColor32* Make(int32_t j, int32_t r, TColor32* out) {
    if (j == 0) return FSrc.ScanLine(FClip.Top + r) + FClip.Left;
    const TLevel& l = FLevels[size_t(j)];
    TLevel& above = FLevels[size_t(j - 1)];
    const TColor32* a = Make(j - 1, l.HalveY ? 2 * r : r, above.A.data());
    const TColor32* b = l.HalveY ? Make(j - 1, 2 * r + 1, above.B.data()) : a;
    HalveRows(out, a, b, l.Width, l.HalveX, l.HalveY);
    return out;
  }

  const TBitmap32& FSrc;
  TRect FClip;
  std::vector<TLevel> FLevels;
};

}  // namespace

TBitmap32 HalveBitmap(const TBitmap32& src, const TRect& rect, bool halveX, bool halveY) {
  const TRect r = IntersectRect(rect, src.BoundsRect());
  if (r.IsEmpty()) return TBitmap32();
  const int32_t w = halveX ? r.Width() / 2 : r.Width(), h = halveY ? r.Height() / 2 : r.Height();
  TBitmap32 out(w, h);
  if (out.Empty()) return out;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t sy = r.Top + (halveY ? 2 * y : y);
    HalveRows(out.ScanLine(y), src.ScanLine(sy) + r.Left, src.ScanLine(halveY ? sy + 1 : sy) + r.Left, w,
              halveX, halveY);
  }
  return out;
}

void ScaleDraw(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
               TResampler resampler, TDrawMode mode, uint8_t master) {
  if (&dst == &src) {
    const TBitmap32 copy = src;
    ScaleDraw(dst, dstRect, copy, srcRect, resampler, mode, master);
    return;
  }
  if (mode == TDrawMode::dmBlend && master == 0) return;
  const TPlan plan = MakePlan(dst, dstRect, src, srcRect, resampler);
  if (plan.Empty) return;
  const bool blend = mode == TDrawMode::dmBlend;
  const int32_t count = plan.Right - plan.Left;
  const size_t n = size_t(count);

  if (plan.X.SrcSize == plan.X.DstSize && plan.Y.SrcSize == plan.Y.DstSize) {
    // Equal sizes map every pixel onto one source pixel under either filter.
    const int32_t sx = int32_t(plan.Clip.Left + plan.X.Nearest(plan.Left));
    for (int32_t y = plan.Top; y < plan.Bottom; ++y) {
      const TColor32* s = src.ScanLine(plan.Clip.Top + plan.Y.Nearest(y)) + sx;
      TColor32* d = dst.ScanLine(y) + plan.Left;
      if (blend) BlendRow(d, s, n, master);
      else std::copy(s, s + count, d);
    }
    return;
  }

  std::vector<TColor32> rowBuffer(blend ? n : 0);
  auto emit = [&](int32_t y) { return blend ? rowBuffer.data() : dst.ScanLine(y) + plan.Left; };
  auto finish = [&](int32_t y) {
    if (blend) BlendRow(dst.ScanLine(y) + plan.Left, rowBuffer.data(), n, master);
  };

  if (resampler == TResampler::Nearest) {
    std::vector<int32_t> xs(n);
    for (int32_t i = 0; i < count; ++i) xs[size_t(i)] = plan.Clip.Left + plan.X.Nearest(plan.Left + i);
    TColumnGather gather;
    gather.Plan(xs.data(), count, src.Width());
    // Rows that take the same source row as the one above (an enlargement) repeat its pixels.
    int32_t lastRow = -1;
    const TColor32* last = nullptr;
    for (int32_t y = plan.Top; y < plan.Bottom; ++y) {
      const int32_t sy = plan.Clip.Top + plan.Y.Nearest(y);
      TColor32* out = emit(y);
      if (sy != lastRow) gather.Row(out, src.ScanLine(sy));
      else if (out != last) std::copy(last, last + count, out);
      lastRow = sy;
      last = out;
      finish(y);
    }
    return;
  }

  THalvedRows rows(src, plan);
  std::vector<int32_t> x0(n), x1(n), weights(n);
  for (int32_t i = 0; i < count; ++i) {
    const TTap t = BilinearTap(plan.X, plan.Left + i);
    x0[size_t(i)] = t.I0;
    x1[size_t(i)] = t.I1;
    weights[size_t(i)] = int32_t((uint32_t(t.F) << 16) | uint32_t(128 - t.F));
  }
  for (int32_t y = plan.Top; y < plan.Bottom; ++y) {
    const TTap t = BilinearTap(plan.Y, y);
    const TColor32* row0 = rows.Row(t.I0);
    const TColor32* row1 = rows.Row(t.I1);
    BilinearRow(emit(y), row0, row1, t.F, x0.data(), x1.data(), weights.data(), count);
    finish(y);
  }
}

TBitmap32 ScaleBitmap(const TBitmap32& src, int32_t width, int32_t height, TResampler resampler) {
  TBitmap32 out(width, height);
  ScaleDraw(out, out.BoundsRect(), src, src.BoundsRect(), resampler, TDrawMode::dmOpaque, 255);
  return out;
}

// ---- plain reference path ------------------------------------------------------------------

namespace ref {

TBitmap32 HalveBitmap(const TBitmap32& src, const TRect& rect, bool halveX, bool halveY) {
  const TRect r = IntersectRect(rect, src.BoundsRect());
  if (r.IsEmpty()) return TBitmap32();
  const int32_t fx = halveX ? 2 : 1, fy = halveY ? 2 : 1;
  TBitmap32 out(r.Width() / fx, r.Height() / fy);
  for (int32_t y = 0; y < out.Height(); ++y) {
    for (int32_t x = 0; x < out.Width(); ++x) {
      TColor32 c = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int32_t j = 0; j < fy; ++j)
          for (int32_t i = 0; i < fx; ++i) sum += (src.Pixel(r.Left + x * fx + i, r.Top + y * fy + j) >> shift) & 0xFF;
        const uint32_t n = uint32_t(fx * fy);
        c |= ((sum + n / 2) / n) << shift;
      }
      out.SetPixel(x, y, c);
    }
  }
  return out;
}

void ScaleDraw(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, const TRect& srcRect,
               TResampler resampler, TDrawMode mode, uint8_t master) {
  const TBitmap32 from = src;  // also makes drawing a bitmap into itself safe
  const TPlan plan = MakePlan(dst, dstRect, from, srcRect, resampler);
  if (plan.Empty) return;
  TBitmap32 halved;
  const TBitmap32* source = &from;
  int32_t originX = plan.Clip.Left, originY = plan.Clip.Top;
  if (resampler == TResampler::Bilinear && (plan.X.Halvings > 0 || plan.Y.Halvings > 0)) {
    halved = HalveForPlan(from, plan, [](const TBitmap32& b, const TRect& r, bool hx, bool hy) {
      return ref::HalveBitmap(b, r, hx, hy);
    });
    source = &halved;
    originX = originY = 0;
  }
  for (int32_t y = plan.Top; y < plan.Bottom; ++y) {
    for (int32_t x = plan.Left; x < plan.Right; ++x) {
      TColor32 c = 0;
      if (resampler == TResampler::Nearest) {
        c = from.Pixel(plan.Clip.Left + plan.X.Nearest(x), plan.Clip.Top + plan.Y.Nearest(y));
      } else {
        const TTap tx = BilinearTap(plan.X, x), ty = BilinearTap(plan.Y, y);
        const TColor32 p00 = source->Pixel(originX + tx.I0, originY + ty.I0);
        const TColor32 p01 = source->Pixel(originX + tx.I1, originY + ty.I0);
        const TColor32 p10 = source->Pixel(originX + tx.I0, originY + ty.I1);
        const TColor32 p11 = source->Pixel(originX + tx.I1, originY + ty.I1);
        for (int shift = 0; shift < 32; shift += 8) {
          const int32_t v0 = int32_t((p00 >> shift) & 0xFF) * (128 - ty.F) + int32_t((p10 >> shift) & 0xFF) * ty.F;
          const int32_t v1 = int32_t((p01 >> shift) & 0xFF) * (128 - ty.F) + int32_t((p11 >> shift) & 0xFF) * ty.F;
          c |= TColor32((v0 * (128 - tx.F) + v1 * tx.F + 8192) >> 14) << shift;
        }
      }
      if (mode == TDrawMode::dmBlend) dst.SetPixel(x, y, BlendPixel(c, dst.Pixel(x, y), master));
      else dst.SetPixel(x, y, c);
    }
  }
}

}  // namespace ref

}  // namespace saver
