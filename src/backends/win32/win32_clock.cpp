#include "backends/win32/win32_clock.h"

#include "backends/win32/windows_api.h"

namespace saver {

TWin32Clock::TWin32Clock() {
  LARGE_INTEGER f;
  if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) FFrequency = f.QuadPart;
}

uint64_t TWin32Clock::NowMs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Split to keep the multiplication far from overflow on counters of high frequency.
  const uint64_t ticks = uint64_t(now.QuadPart), f = uint64_t(FFrequency);
  return ticks / f * 1000 + ticks % f * 1000 / f;
}

void TWin32Clock::Sleep(uint32_t ms) { ::Sleep(ms); }

}  // namespace saver
