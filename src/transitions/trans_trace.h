#pragma once
// Playing one effect with the real engine and observing it: every copy as handed over and the
// canvas after every step. Used by `saverkit effects` and by the tests of the effect families;
// the caller supplies the engine and the surface (on the headless back end in both).
#include <cstdint>
#include <functional>
#include <string>

#include "draw/bitmap32.h"
#include "transitions/trans_engine.h"

namespace saver {

struct TTransTraceRequest {
  int32_t Effect = 1;
  int32_t Width = 64;
  int32_t Height = 48;
  int32_t Steps = 16;
  int32_t FrameDelay = 0;  // 0: no sleeping at all
  // The pictures shown before and after; both must be Width x Height. Without them the two
  // built-in test pictures are used.
  const TBitmap32* From = nullptr;
  const TBitmap32* To = nullptr;
};

struct TTransTraceObserver {
  // Main thread, in order, final copy included.
  std::function<void(const TTransCopy&)> OnCopy;
  // Main thread: the canvas after every copy of `step`. Leave empty to skip frames.
  std::function<void(int32_t step, const TBitmap32& canvas)> OnFrame;
};

// Plays the request on `surface` (sized to the request, its canvas showing From) through the
// engine and returns when the transition has ended; the surface's canvas then holds the final
// frame. The engine's own observers are set aside for the run. Throws std::invalid_argument for a
// picture of the wrong size or a size below 1 x 1.
TTransStats RunTransitionTrace(TTransEngine& engine, ISurface& surface,
                               const TTransTraceRequest& request,
                               const TTransTraceObserver& observer);

// The built-in test pictures: variant 0 (the "from" picture) and 1 (the "to" picture). Every
// pixel of one differs from the pixel of the other at the same place, and within a picture of up
// to 256 x 256 pixels every pixel is unique, so that a frame tells where each pixel came from.
TBitmap32 TestPicture(int32_t width, int32_t height, int variant);

// The trace line of one copy: {"step": k, "op": "new", "src": [l, t, r, b], "dst": [...]}, with
// "step": "final" for the closing copy.
std::string TraceJson(const TTransCopy& copy);

}  // namespace saver
