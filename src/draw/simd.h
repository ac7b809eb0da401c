#pragma once
// The instruction sets the pixel kernels are written for, and the one run-time choice among them.
// Every kernel has a plain path that builds everywhere; the x86 kernels (SSE2, which every x86-64
// processor has, and AVX2, taken at run time where the processor has it) build only where
// SAVER_X86_SIMD is 1. Building with SAVER_NO_SIMD leaves the plain paths alone.
#if !defined(SAVER_NO_SIMD) && (defined(__x86_64__) || defined(_M_X64) || \
                                (defined(__i386__) && defined(__SSE2__)))
#define SAVER_X86_SIMD 1
#else
#define SAVER_X86_SIMD 0
#endif

namespace saver {

enum class TSimdLevel { Plain, Sse2, Avx2 };

// The widest level this build and this processor have.
TSimdLevel BestSimdLevel();
// Whether a kernel of `level` can run here (Plain always can).
bool SimdLevelAvailable(TSimdLevel level);

}  // namespace saver
