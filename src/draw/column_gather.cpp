#include "draw/column_gather.h"

#if SAVER_X86_SIMD
#include <immintrin.h>
#endif

namespace saver {

namespace {

void GatherPlain(TColor32* out, const TColor32* row, const int32_t* columns, int32_t count) {
  int32_t i = 0;
  // Four loads before their stores let the loads of a group overlap.
  for (; i + 4 <= count; i += 4) {
    const TColor32 a = row[columns[i]], b = row[columns[i + 1]];
    const TColor32 c = row[columns[i + 2]], d = row[columns[i + 3]];
    out[i] = a;
    out[i + 1] = b;
    out[i + 2] = c;
    out[i + 3] = d;
  }
  for (; i < count; ++i) out[i] = row[columns[i]];
}

}  // namespace

void TColumnGather::Plan(const int32_t* columns, int32_t count, int32_t rowWidth) {
  Plan(columns, count, rowWidth, BestSimdLevel());
}

void TColumnGather::Plan(const int32_t* columns, int32_t count, int32_t rowWidth, TSimdLevel level) {
  FColumns.assign(columns, columns + (count > 0 ? count : 0));
  FGroups.clear();
  FSingles.clear();
  FGrouped = false;
  if (!SimdLevelAvailable(level)) level = BestSimdLevel();
  if (level != TSimdLevel::Avx2) return;
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const int32_t base = columns[i];
    // The sixteen loaded pixels must hold the eight and lie inside the row.
    if (columns[i + 7] - base >= 16 || base + 16 > rowWidth) {
      for (int32_t j = i; j < i + 8; ++j) FSingles.push_back(j);
      continue;
    }
    TGatherGroup& group = FGroups.emplace_back();
    group.Output = i;
    group.Base = base;
    for (int32_t j = 0; j < 8; ++j) group.Index[j] = columns[i + j] - base;
  }
  for (; i < count; ++i) FSingles.push_back(i);
  // A map with few groups is read faster one output at a time, in order.
  FGrouped = FGroups.size() * 8 >= FColumns.size() / 2;
}

#if SAVER_X86_SIMD
namespace {

__attribute__((target("avx2"))) void GatherAvx2(TColor32* out, const TColor32* row,
                                                const std::vector<TGatherGroup>& groups,
                                                const std::vector<int32_t>& singles, const int32_t* columns) {
  const __m256i seven = _mm256_set1_epi32(7);
  for (const TGatherGroup& group : groups) {
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.Index));
    const TColor32* from = row + group.Base;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
    // vpermd reads the low three bits of each index; indices 8-15 take the second half.
    const __m256i pixels = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, index),
                                              _mm256_permutevar8x32_epi32(high, index),
                                              _mm256_cmpgt_epi32(index, seven));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + group.Output), pixels);
  }
  for (const int32_t s : singles) out[s] = row[columns[s]];
}

}  // namespace
#endif

void TColumnGather::Row(TColor32* out, const TColor32* row) const {
#if SAVER_X86_SIMD
  if (FGrouped) {
    GatherAvx2(out, row, FGroups, FSingles, FColumns.data());
    return;
  }
#endif
  GatherPlain(out, row, FColumns.data(), int32_t(FColumns.size()));
}

}  // namespace saver
