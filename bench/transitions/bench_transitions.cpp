// The cost of one step of each effect, worker and main-thread copies together: whole transitions
// at frame delay 0 with the speed-4 step count of the width, timed in real time and divided by
// their steps, next to a memcpy of the frame measured in the same run.
//
//   Step/E/W/H   counters: step_us (per step), x_memcpy (that over a memcpy of the frame timed
//                right after the run, as the mean of copies made for as long as the run took;
//                the goal is at most 3 for every effect at both sizes, aiming at 2), steps,
//                peak_frames (memory a transition holds beyond what existed before it, in
//                frames; the goal is at most 4: its three bitmaps plus one more),
//                fresh_frames (pixel memory the timed run took from the system rather than from
//                the blocks the player keeps for reuse, in frames; the goal is 0: only a run's
//                first transition may touch fresh memory, and a warm-up run comes first)
//   Memcpy/W/H   one frame's bytes, on its own
//
// Everything runs on one core, as on a modest machine where the worker and the main thread take
// turns: the process pins itself to the first processor it may use.
#include <benchmark/benchmark.h>
#ifdef _WIN32
#include "backends/win32/windows_api.h"
#else
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_windows.h"
#include "draw/pixel_memory.h"
#include "runtime/random.h"
#include "transitions/effect_table.h"
#include "transitions/trans_engine.h"

// ---- live heap bytes, for the peak memory of a transition -----------------------------------

namespace {

std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gPeakBytes{0};
constexpr size_t kHeader = 16;  // keeps the alignment of plain new

// Before every block handed out: where the allocation starts and what was asked for. Bitmap
// pixels ask for over-aligned memory, so the aligned forms are counted too.
struct THead {
  void* Block;
  size_t Size;
};
static_assert(sizeof(THead) <= kHeader);

void* CountedAlloc(size_t size, size_t align = kHeader) {
  align = std::max(align, kHeader);
  // Room for the header and for rounding up to `align` from wherever malloc's block starts.
  char* block = static_cast<char*>(std::malloc(size + kHeader + align));
  if (!block) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  char* p = block + (((start + kHeader + align - 1) & ~uintptr_t(align - 1)) - start);
  *reinterpret_cast<THead*>(p - sizeof(THead)) = THead{block, size};
  const int64_t live = gLiveBytes.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
  int64_t peak = gPeakBytes.load(std::memory_order_relaxed);
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}

void* CountedAllocNoThrow(size_t size, size_t align = kHeader) noexcept {
  try {
    return CountedAlloc(size, align);
  } catch (...) {
    return nullptr;
  }
}

void CountedFree(void* p) noexcept {
  if (!p) return;
  const THead head = *reinterpret_cast<const THead*>(static_cast<char*>(p) - sizeof(THead));
  gLiveBytes.fetch_sub(int64_t(head.Size), std::memory_order_relaxed);
  std::free(head.Block);
}

}  // namespace

void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocNoThrow(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocNoThrow(size); }
void* operator new(size_t size, std::align_val_t align) { return CountedAlloc(size, size_t(align)); }
void* operator new[](size_t size, std::align_val_t align) { return CountedAlloc(size, size_t(align)); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return CountedAllocNoThrow(size, size_t(align));
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return CountedAllocNoThrow(size, size_t(align));
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

using namespace saver;

struct TSize {
  int32_t W, H;
};
constexpr TSize kSizes[] = {{1920, 1080}, {3840, 2160}};
constexpr int32_t kSpeed = 4;

// Pixel memory as the player has it: freed full-screen blocks are kept for the next bitmap.
TPixelBlockCache gPixelMemory(HeapPixelMemory(), kPlayerCachedFrom, kPlayerCachedBlocks, kPlayerCachedBytes);
const bool gPixelMemoryInstalled = [] {
  SetPixelMemory(&gPixelMemory);
  return true;
}();

// Runs on one core: the worker and the main thread share it as they would on a single processor.
const bool gPinned = [] {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return false;
  return SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1)) != 0;  // the lowest CPU
#else
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      return sched_setaffinity(0, sizeof one, &one) == 0;
    }
  return false;
#endif
}();

// Photo-like content: smooth gradients with a little noise, opaque.
TBitmap32 Picture(int32_t w, int32_t h, uint32_t seed) {
  TBitmap32 b(w, h);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x)
      row[x] = seed & 1 ? Color32(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) ^ (rng() & 15)))
                        : Color32(uint8_t(y * 255 / h), uint8_t((x ^ y) ^ (rng() & 15)), uint8_t(x * 255 / w));
  }
  return b;
}

// The mean time of one memcpy of `bytes`, copied again and again for `span` seconds (and at
// least 15 times) after one copy that faults the buffers in. On a busy machine the steps of a
// transition share their processor with other work for as long as the transition runs; so does
// this, where a handful of copies would often slip in between the others' time slices.
double MemcpySeconds(size_t bytes, double span) {
  std::vector<uint8_t> src(bytes, 1), dst(bytes, 2);
  std::memcpy(dst.data(), src.data(), bytes);
  int64_t copies = 0;
  const auto t0 = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    ++copies;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (copies < 15 || elapsed < span);
  return elapsed / double(copies);
}

void Memcpy(benchmark::State& state, TSize size) {
  const size_t bytes = size_t(size.W) * size_t(size.H) * 4;
  std::vector<uint8_t> src(bytes, 1), dst(bytes, 2);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["pinned"] = gPinned;
}

void Step(benchmark::State& state, int32_t effect, TSize size) {
  const TBitmap32 from = Picture(size.W, size.H, 1);
  const TBitmap32 to = Picture(size.W, size.H, 2);
  const int32_t steps = StepCountFor(kSpeed, size.W);

  THeadlessRuntime runtime{1000};
  TRandom random{1};
  THeadlessSurface surface;
  surface.SetSize(size.W, size.H);
  TTransStats stats;
  TTransEngine engine(runtime.Loop, runtime.Clock, &random);
  engine.Observers.Stats = &stats;

  // The player's first transition of a run, which may take fresh memory; the timed ones may not.
  surface.Canvas() = from;
  engine.Start(surface, to, effect, 0, steps);
  engine.WaitForEnd();

  double seconds = 0;
  int64_t stepsDone = 0;
  int64_t peak = 0;
  bool failed = false;
  const uint64_t freshBefore = gPixelMemory.FreshBytes();
  for (auto _ : state) {
    surface.Canvas() = from;
    const int64_t baseline = gLiveBytes.load();
    gPeakBytes = baseline;
    // The slideshow hands its new frame over; so does this.
    TBitmap32 next = to;
    const auto t0 = std::chrono::steady_clock::now();
    engine.Start(surface, std::move(next), effect, 0, steps);
    engine.WaitForEnd();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = std::max(peak, gPeakBytes.load() - baseline);
    stepsDone += stats.Steps;
    failed = failed || stats.Failed;
  }
  const double perStep = stepsDone > 0 ? seconds / double(stepsDone) : 0.0;
  state.counters["steps"] = double(stepsDone) / double(state.iterations());
  state.counters["step_us"] = perStep * 1e6;
  // Measured beside each run rather than once, and for as long as one run took, so that both
  // see the same machine load.
  const double span = state.iterations() > 0 ? seconds / double(state.iterations()) : 0.0;
  state.counters["x_memcpy"] = perStep / MemcpySeconds(size_t(size.W) * size_t(size.H) * 4, span);
  const double frameBytes = double(size.W) * double(size.H) * 4.0;
  state.counters["peak_frames"] = double(peak) / frameBytes;
  state.counters["fresh_frames"] =
      double(gPixelMemory.FreshBytes() - freshBefore) / frameBytes / double(state.iterations());
  if (failed) state.SetLabel("ended early by an error");
}

const bool gRegistered = [] {
  for (const TSize size : kSizes) {
    const std::string dims = std::to_string(size.W) + "/" + std::to_string(size.H);
    benchmark::RegisterBenchmark(("Memcpy/" + dims).c_str(), Memcpy, size)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    for (int32_t effect = 1; effect <= kEffectCount; ++effect)
      benchmark::RegisterBenchmark(("Step/" + std::to_string(effect) + "/" + dims).c_str(), Step, effect, size)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  }
  return true;
}();

}  // namespace
