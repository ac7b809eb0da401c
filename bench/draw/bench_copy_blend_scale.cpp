// Full-frame copy, blend and scale, each read against a plain memcpy of the same bytes measured
// in the same run (ratios from the JSON output: Copy/W/H over Memcpy/W/H, and so on).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/blend.h"

namespace {

using saver::TBitmap32;

TBitmap32 Picture(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 b(w, h);
  std::mt19937 rng(seed);
  // Smooth content with some noise, opaque like a decoded photo.
  for (int32_t y = 0; y < h; ++y) {
    saver::TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      row[x] = saver::Color32(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) ^ (rng() & 15)));
  }
  return b;
}

void SetFrameCounters(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void Memcpy(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * sizeof(saver::TColor32);
  std::vector<uint8_t> src(bytes, 1), dst(bytes, 2);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, bytes);
}
BENCHMARK(Memcpy)
    ->Args({256, 256})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMicrosecond);

void Copy(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  const TBitmap32 src = Picture(w, h, 1);
  TBitmap32 dst = Picture(w, h, 2);
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, size_t(w) * size_t(h) * 4);
}
BENCHMARK(Copy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// One step of a crossfade: the new picture blended over the frame at master alpha 128.
void Blend(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  TBitmap32 src = Picture(w, h, 1);
  src.DrawMode = saver::TDrawMode::dmBlend;
  src.MasterAlpha = 128;
  TBitmap32 dst = Picture(w, h, 2);
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, size_t(w) * size_t(h) * 4);
}
BENCHMARK(Blend)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// A 6000 x 4000 photo into its fit rectangle (1620 x 1080, centred) of a W x H frame; compare
// with Memcpy/6000/4000.
void Scale(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  const TBitmap32 photo = Picture(6000, 4000, 3);
  TBitmap32 frame(w, h);
  const int32_t fitW = h * 6000 / 4000;
  const saver::TRect fit{(w - fitW) / 2, 0, (w - fitW) / 2 + fitW, h};
  for (auto _ : state) {
    frame.DrawScaled(fit, photo.BoundsRect(), photo);
    benchmark::DoNotOptimize(frame.Bits());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, size_t(6000) * 4000 * 4);
}
BENCHMARK(Scale)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The blend kernel on each instruction set, to see what the run-time choice of AVX2 buys, and at
// three sizes, to see what bounds it: at 256 x 256 both frames stay in the processor's cache and
// the time is the arithmetic's alone; a kernel that takes the same time per pixel at 1920 x 1080
// is bound by its arithmetic there, not by memory (compare each with Memcpy of the same size).
void BlendRowOn(benchmark::State& state, saver::TSimdLevel level) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  if (!saver::SimdLevelAvailable(level)) {
    state.SkipWithError("instruction set not available");
    return;
  }
  const TBitmap32 src = Picture(w, h, 1);
  TBitmap32 dst = Picture(w, h, 2);
  for (auto _ : state) {
    saver::BlendRowWith(level, dst.Bits(), src.Bits(), size_t(w) * size_t(h), 128);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  SetFrameCounters(state, size_t(w) * size_t(h) * 4);
}
BENCHMARK_CAPTURE(BlendRowOn, Sse2, saver::TSimdLevel::Sse2)
    ->Args({256, 256})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlendRowOn, Avx2, saver::TSimdLevel::Avx2)
    ->Args({256, 256})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
