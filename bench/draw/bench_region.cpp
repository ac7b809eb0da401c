// Copy through a full-frame elliptic region, the per-step work of the ellipse transitions:
// building the region is part of every step, so it is timed with the copy. Compare with
// Memcpy/W/H of the same program.
#include <benchmark/benchmark.h>

#include "draw/bitmap32.h"
#include "draw/region.h"

namespace saver {
namespace {

void RegionCopy(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  TBitmap32 src(w, h), dst(w, h);
  src.Clear(kWhite32);
  dst.Clear(kBlack32);
  for (auto _ : state) {
    const TRegion clip = TRegion::Ellipse(0, 0, w, h);
    CopyThroughRegion(dst, src, clip);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h * int64_t(sizeof(TColor32)));
}
BENCHMARK(RegionCopy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace saver
