#pragma once
// One growing area of the zoom family: a fixed source rectangle of the picture shown scaled into
// a destination whose four edges move by fixed amounts every step.
#include <cstdint>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

class TZoom {
 public:
  // Nothing is drawn; the first Step already moves the edges once.
  void Init(int32_t x0, int32_t y0, int32_t w0, int32_t h0, int32_t steps, double dx, double dy,
            double dw, double dh, int32_t srcLeft, int32_t srcTop, int32_t srcRight,
            int32_t srcBottom, const TBitmap32& picture);
  // Moves the edges and computes this step's rectangles; true while steps remain after this
  // one. With no steps left nothing changes.
  bool Step();

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStepsLeft = 0;
  double FX = 0;
  double FY = 0;
  double FW = 0;
  double FH = 0;
  double FDX = 0;  // left edge per step
  double FDW = 0;  // right edge per step
  double FDY = 0;  // top edge per step
  double FDH = 0;  // bottom edge per step
  TRect FSource;
  const TBitmap32* FPicture = nullptr;
  TRect FDstRect;
  TRect FSrcRect;
};

}  // namespace saver
