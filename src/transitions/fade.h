#pragma once
// The soft band of the fade unfold effects: a rectangle of fixed extent that moves by a constant
// offset per step; each step it takes the new picture under it into its own strip and gives the
// strip a linear alpha ramp, opaque on the side of the revealed part.
#include <cstdint>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

class TFoldFade {
 public:
  // kind 1..4: the opaque edge is the left column, the right column, the top row, the bottom row.
  void Init(int32_t x0, int32_t y0, int32_t sizeX, int32_t sizeY, int32_t steps, double dx,
            double dy, const TBitmap32& newPicture, const TBitmap32& oldPicture, int32_t kind);
  // Computes this step's rectangles and strip, then moves; true while steps remain after this
  // one. With no steps left nothing changes.
  bool Step();

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStepsLeft = 0;
  double FX = 0;
  double FY = 0;
  double FSizeX = 0;
  double FSizeY = 0;
  double FDX = 0;
  double FDY = 0;
  const TBitmap32* FNewPicture = nullptr;
  const TBitmap32* FOldPicture = nullptr;
  TRect FSrcRect;  // the band in picture coordinates, clipped to the picture
  TRect FDstRect;  // FSrcRect while the band is visible, empty otherwise
  TBitmap32 FStrip;
  int32_t FKind = 0;

 private:
  void ApplyRamp();
};

}  // namespace saver
