#pragma once
// The strip primitives of the step-wise effects (1 to 70). A TSlide shows its picture shifted by an
// offset that travels to zero inside a fixed area; a TFold is a moving rectangle under which the
// new picture is copied in place. Neither draws: each step computes a source and a destination
// rectangle, and the stepping routines hand the copies on.
#include <cstdint>
#include <functional>
#include <span>

#include "draw/bitmap32.h"
#include "draw/types.h"
#include "transitions/trans_thread.h"

namespace saver {

// The most slides and folds one step of the slide family advances, and the most folds one step of
// the unfold family advances; entries past these are never stepped.
constexpr size_t kMaxSlides = 40;
constexpr size_t kMaxSlideFolds = 2;
constexpr size_t kMaxFolds = 40;

struct TSlide {
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStepsLeft = 0;
  double FX = 0;
  double FY = 0;
  double FDX = 0;
  double FDY = 0;
  int32_t FLeft = 0;
  int32_t FRight = 0;
  int32_t FTop = 0;
  int32_t FBottom = 0;
  const TBitmap32* FBitmap = nullptr;
  TRect FDstRect;
  TRect FSrcRect;

  void Init(int32_t x0, int32_t y0, int32_t steps, double dx, double dy, int32_t left, int32_t top,
            int32_t right, int32_t bottom, const TBitmap32& bitmap);
  // Moves the offset once and computes this step's rectangles; true while steps are left.
  // A slide whose steps are used up changes nothing and keeps its last rectangles.
  bool Step();
};

struct TFold {
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FStepsLeft = 0;
  double FX = 0;
  double FY = 0;
  double FSizeX = 0;
  double FSizeY = 0;
  double FDX = 0;
  double FDY = 0;
  const TBitmap32* FBitmap = nullptr;
  TRect FSrcRect;
  TRect FDstRect;

  void Init(int32_t x0, int32_t y0, int32_t sizeX, int32_t sizeY, int32_t steps, double dx,
            double dy, const TBitmap32& bitmap);
  // Computes the rectangle at the current anchor, then moves the anchor; true while steps are
  // left. A fold whose steps are used up changes nothing and keeps its last rectangles.
  bool Step();
};

// Receives one copy of a step: from `picture`, rectangle `src`, onto the canvas at `dst`.
using TStripCopy =
    std::function<void(const TBitmap32& picture, const TRect& src, const TRect& dst)>;

// One step of the slide family: every slide (at most kMaxSlides), then every fold (at most
// kMaxSlideFolds), in order; strips with an all-zero source rectangle are not copied. True while
// any strip has steps left.
bool StepSlides(std::span<TSlide> slides, std::span<TFold> folds, const TStripCopy& copy);

// One step of the unfold family: every fold (at most kMaxFolds) in order, each copied even when
// its rectangle is empty. True while any fold has steps left.
bool StepFolds(std::span<TFold> folds, const TStripCopy& copy);

// The same, handing each copy to the main thread through the transition thread.
inline void CopyThroughThread(TTransThread& t, const TBitmap32& picture, const TRect& src,
                              const TRect& dst) {
  t.FSrcRect = src;
  t.FDstRect = dst;
  if (&picture == &t.FOldPicture) t.CopyFromOld();
  else t.CopyFromNew();
}

inline bool StepSlides(TTransThread& t, std::span<TSlide> slides, std::span<TFold> folds) {
  return StepSlides(slides, folds, [&t](const TBitmap32& picture, const TRect& src,
                                        const TRect& dst) { CopyThroughThread(t, picture, src, dst); });
}

inline bool StepFolds(TTransThread& t, std::span<TFold> folds) {
  return StepFolds(folds, [&t](const TBitmap32& picture, const TRect& src, const TRect& dst) {
    CopyThroughThread(t, picture, src, dst);
  });
}

// The pacing loop of the strip families: `step` draws one step and says whether any strip has
// steps left; the loop ends after the last step or as soon as the transition is cut short.
template <class TStepFn>
void RunStepLoop(TTransThread& t, TStepFn&& step) {
  for (;;) {
    t.BeginStep();
    const bool more = step();
    if (!more || t.ShouldStop()) return;
    t.WaitNextStep();
  }
}

}  // namespace saver
