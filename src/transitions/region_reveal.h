#pragma once
// What the clip-region families (ellipse, polygon, random shapes) share: the work picture starts
// as the old picture and takes the new picture's pixels through every step's region, the
// regions accumulating; after every step the part of the work picture that changed goes to the
// canvas.
#include <cstdint>
#include <vector>

#include "draw/region.h"

namespace saver {

class TTransThread;

enum class TRevealShapes {
  // Each step's shape holds most of what the earlier steps revealed (growing ellipses,
  // sweeping triangles): only the part not yet revealed is copied, so a step costs what it
  // adds rather than its whole area. Keeping the revealed set costs a pass over its spans.
  Growing,
  // Each step's shapes are small and mostly new (random cells): copied as they are.
  Scattered
};

class TRegionReveal {
 public:
  // Makes the old picture the work picture (the thread's FOldPicture is empty afterwards).
  TRegionReveal(TTransThread& thread, TRevealShapes shapes);

  // Copies the new picture into the work picture through `region` (the frame is the same
  // whichever way the shapes are declared).
  void Reveal(const TRegion& region);

  // The work picture to the canvas, within the box around what was revealed since the last Show
  // (synchronous hand-off; a step that revealed nothing hands over an empty copy).
  void Show();

 private:
  void Changed(const TRect& box);
  TTransThread& FThread;
  TRect FBounds;
  TRevealShapes FShapes;
  TRegion FRevealed;
  TRect FChanged;  // the box around what Reveal drew since the last Show
};

// The union of many shapes given as row spans, clipped to a rectangle, built row by row from all
// spans at once: a step of a grid effect unites hundreds of shapes, and merging them region by
// region would cost hundreds of passes over a growing region. The buffers are kept from one
// step to the next.
class TSpanUnion {
 public:
  void Reset(const TRect& bounds);
  // One span [x0, x1) of row y; rows outside the rectangle are dropped, spans clipped to it.
  void Add(int32_t y, int32_t x0, int32_t x1) {
    if (y < FBounds.Top || y >= FBounds.Bottom) return;
    if (x0 < FBounds.Left) x0 = FBounds.Left;
    if (x1 > FBounds.Right) x1 = FBounds.Right;
    if (x0 < x1) FItems.push_back(TItem{y, TRegionSpan{x0, x1}});
  }
  void Add(const TRegion& region);
  TRegion Finish();

 private:
  struct TItem {
    int32_t Y;
    TRegionSpan Span;
  };
  TRect FBounds;
  std::vector<TItem> FItems;
  std::vector<uint32_t> FStart;
  std::vector<TRegionSpan> FSorted;
  std::vector<TRegionSpan> FMerged;
};

// The filled triangle p1, p2, p3, made as the polygon p1, p2, p3, p1 with the winding rule.
TRegion Triangle(TPoint p1, TPoint p2, TPoint p3);

// The rows of the right triangle (x, y), (x, y + legY), (x + legX, y) with legs of 0 or more,
// as Triangle makes it (integer points inside, left and top edges included), handed to `add` as
// (row, x0, x1) without building a region.
template <class TAdd>
void RightTriangleSpans(int32_t x, int32_t y, int32_t legX, int32_t legY, TAdd&& add) {
  if (legX <= 0 || legY <= 0) return;
  for (int64_t k = 0; k < legY; ++k) {
    // The hypotenuse crosses row y + k at x + legX - k * legX / legY, rounded up.
    const int64_t right = int64_t(x) + legX - k * legX / legY;
    if (right > x) add(int64_t(y) + k, int64_t(x), right);
  }
}

// TransStepCount as the families read it when they set up.
int32_t StepCountNow();

}  // namespace saver
