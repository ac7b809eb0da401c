#pragma once
// A second client on the display the benchmarks measure: reads single pixels of the screen, the
// way a user's eye would notice the first picture.
#include <cstdint>
#include <memory>
#include <string>

namespace saver::bench {

// A connection to the display the benchmarks measure (an Xlib Display*), retried for a moment:
// a server started without -noreset (xvfb-run's default) resets when its last client leaves, and
// refuses connections while it does. Null when there is none.
void* OpenBenchDisplay();

class TScreenProbe {
 public:
  // Null when no display can be opened.
  static std::unique_ptr<TScreenProbe> Open();
  ~TScreenProbe();
  // The screen's pixel at (x, y) as 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

 private:
  TScreenProbe() = default;
  void* FDisplay = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

}  // namespace saver::bench
