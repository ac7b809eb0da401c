// The configuration panel's transition preview on the virtual clock: nothing plays until an
// effect is clicked, each click plays the selected effect once towards the other sample picture,
// and a click during a preview stops it and plays again at the next tick.
#include <gtest/gtest.h>

#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_windows.h"
#include "settings/transition_preview.h"
#include "transitions/trans_engine.h"

namespace saver {
namespace {

class TransitionPreview : public ::testing::Test {
 protected:
  TransitionPreview() {
    preview.SelectedRow = [this] { return selected; };
    engine.Observers.Stats = &stats;
    preview.Start(image);
  }
  ~TransitionPreview() override { runtime.Loop.EndWorkers(); }

  bool CanvasIs(int which) {
    const TBitmap32 sample = TTransitionPreview::SamplePicture(which);
    for (int32_t y = 0; y < sample.Height(); ++y)
      for (int32_t x = 0; x < sample.Width(); ++x)
        if ((image.Canvas().Pixel(x, y) & 0xFFFFFF) != (sample.Pixel(x, y) & 0xFFFFFF)) return false;
    return true;
  }
  void RunFor(uint64_t ms) { runtime.Loop.RunUntil(runtime.Clock.NowMs() + ms); }

  THeadlessRuntime runtime;
  TTransEngine engine{runtime.Loop, runtime.Clock};
  THeadlessSurface image;
  TTransitionPreview preview{runtime.Loop, engine};
  int32_t selected = -1;
  TTransStats stats;
};

TEST_F(TransitionPreview, PlaysTheSelectedEffectOnceAClickTowardsTheOtherPicture) {
  EXPECT_EQ(image.Canvas().Width(), 119);
  EXPECT_EQ(image.Canvas().Height(), 95);
  EXPECT_TRUE(CanvasIs(1));
  // Without a click, or without a selected row, nothing plays.
  RunFor(1000);
  EXPECT_TRUE(CanvasIs(1));
  preview.lbEffectsClick();
  RunFor(1000);
  EXPECT_TRUE(CanvasIs(1));
  EXPECT_TRUE(preview.PreviewPending);

  selected = 33;  // effect 34
  const int presents = image.Presents;
  RunFor(250);
  EXPECT_FALSE(preview.PreviewPending);
  EXPECT_TRUE(preview.PreviewToggle);
  EXPECT_TRUE(engine.TransRunning);
  RunFor(3000);
  EXPECT_EQ(stats.Effect, 34);
  EXPECT_FALSE(engine.TransRunning);
  EXPECT_TRUE(CanvasIs(0));
  EXPECT_GT(image.Presents - presents, 5) << "the preview was not animated";
  // Once only: no further click, no further play.
  const int after = image.Presents;
  RunFor(1000);
  EXPECT_EQ(image.Presents, after);

  preview.lbEffectsClick();
  RunFor(3000);
  EXPECT_TRUE(CanvasIs(1));
  EXPECT_FALSE(preview.PreviewToggle);
}

TEST_F(TransitionPreview, AClickDuringAPreviewStopsItAndPlaysAgain) {
  selected = 0;
  preview.lbEffectsClick();
  RunFor(250);
  ASSERT_TRUE(engine.TransRunning);
  selected = 5;
  preview.lbEffectsClick();
  EXPECT_TRUE(engine.TransAbort);
  RunFor(450);
  EXPECT_TRUE(engine.TransRunning);
  EXPECT_FALSE(preview.PreviewToggle);  // played towards the second picture again
  RunFor(3000);
  EXPECT_EQ(stats.Effect, 6);
  EXPECT_TRUE(CanvasIs(1));
}

}  // namespace
}  // namespace saver
