/*
 * Picks the widest kernel level, probing the processor once; availability compares enumerator
 * values, so their order must stay ascending.
 */
#include "draw/simd.h"

namespace saver {

TSimdLevel BestSimdLevel() {
#if SAVER_X86_SIMD
  static const TSimdLevel level =
      __builtin_cpu_supports("avx2") ? TSimdLevel::Avx2 : TSimdLevel::Sse2;
  return level;
#else
  return TSimdLevel::Plain;
#endif
}

bool SimdLevelAvailable(TSimdLevel level) {
  return int(level) <= int(BestSimdLevel());
}

}  // namespace saver
