#pragma once
// The configuration panel's live preview of the transition effects: a click in the effect list
// asks for a preview, and a 200 ms timer plays the selected effect once on the preview image,
// alternately towards one sample picture and the other. A click during a preview stops it; the
// next tick plays the effect again.
#include <cstdint>
#include <functional>

#include "draw/bitmap32.h"
#include "runtime/timer.h"

namespace saver {

class ISurface;
class TMessageLoop;
class TTransEngine;

class TTransitionPreview {
 public:
  static constexpr int32_t kTimerInterval = 200;
  static constexpr int32_t kFrameDelay = 10;
  static constexpr int32_t kStepCount = 32;

  TTransitionPreview(TMessageLoop& loop, TTransEngine& engine);

  // The two sample pictures (0 and 1), 119 x 95: a day and an evening landscape.
  static TBitmap32 SamplePicture(int which);

  // The image shows the second sample picture, and the timer runs.
  void Start(ISurface& image);
  void Stop();
  // A click anywhere in the effect list.
  void lbEffectsClick();
  void tmrPreviewTransTimer();

  // The effect list's selected row (0 for effect 1), -1 when none is selected.
  std::function<int32_t()> SelectedRow;
  bool PreviewPending = false;
  bool PreviewToggle = false;
  TTimer tmrPreviewTrans;

 private:
  TTransEngine& FEngine;
  ISurface* FImage = nullptr;
  TBitmap32 FPictures[2];
};

}  // namespace saver
