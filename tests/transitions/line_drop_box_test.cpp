// Line drop, "Box Out" and "Box In" (effects 65-70) through the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "trace_harness.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::RunWithoutFrames;
using testing::TTraceRequest;
using testing::TTraceRun;

TEST(LineDrop, FromRightDrawsNMinusOneBandsEachFollowedByItsStreak) {
  const TTraceRun run = RunTrace(65, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 3);
  for (int32_t step = 1; step <= 3; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step);
    const std::vector<TTransCopy>& copies = run.StepCopies[size_t(step) - 1];
    ASSERT_EQ(copies.size(), 2u);
    const int32_t x = 10 * (step - 1), edge = 10 * step;
    EXPECT_EQ(copies[0].Src, (TRect{x, 0, x + 10, 30}));
    EXPECT_EQ(copies[0].Dst, copies[0].Src);
    EXPECT_EQ(copies[1].Src, (TRect{edge, 0, edge + 1, 30}));
    EXPECT_EQ(copies[1].Dst, (TRect{edge, 0, 40, 30}));
    // Ahead of the band every column shows the new picture's leading column.
    const TBitmap32& frame = run.Frames[size_t(step) - 1];
    for (int32_t px = edge; px < 40; px += 7) EXPECT_EQ(frame.Pixel(px, 5), run.To.Pixel(edge, 5));
    EXPECT_EQ(frame.Pixel(edge - 1, 5), run.To.Pixel(edge - 1, 5));
  }
  EXPECT_EQ(run.Final, run.To);
}

TEST(LineDrop, FromUpRoundsItsEdgesToEven) {
  // H / N = 7.5, bands of 8 rows, from the bottom edge upwards.
  const TTraceRun run = RunTrace(68, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 3);
  struct TExpect {
    TRect Band, Line, Ahead;
  };
  const TExpect steps[] = {
      {{0, 22, 40, 30}, {0, 22, 40, 23}, {0, 0, 40, 22}},
      {{0, 14, 40, 22}, {0, 15, 40, 16}, {0, 0, 40, 15}},
      {{0, 7, 40, 15}, {0, 8, 40, 9}, {0, 0, 40, 8}},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i + 1);
    const std::vector<TTransCopy>& copies = run.StepCopies[i];
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Dst, steps[i].Band);
    EXPECT_EQ(copies[1].Src, steps[i].Line);
    EXPECT_EQ(copies[1].Dst, steps[i].Ahead);
  }
}

TEST(LineDrop, TheStretchedLineStaysInsideAtSubPixelSteps) {
  // 3 pixels at N = 32: the first edge from the far side rounds to the width itself; the line
  // read is the last one inside the picture.
  struct TCase {
    int32_t Effect, W, H;
    TRect Line, Ahead;
  };
  const TCase cases[] = {
      {66, 3, 7, {2, 0, 3, 7}, {0, 0, 3, 7}},
      {68, 7, 3, {0, 2, 7, 3}, {0, 0, 7, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect);
    const TTraceRun run = RunTrace(c.Effect, c.W, c.H, 32);
    ASSERT_GE(run.Steps(), 1);
    ASSERT_EQ(run.StepCopies[0].size(), 2u);
    EXPECT_EQ(run.StepCopies[0][1].Src, c.Line);
    EXPECT_EQ(run.StepCopies[0][1].Dst, c.Ahead);
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(BoxOut, GrowsByTheStepUntilItCoversTheWidth) {
  // 800 x 600, N = 200: d = 4, r = 0.75; 100 steps, the last box the whole picture.
  const TTraceRun run = RunWithoutFrames(69, 800, 600, 200);
  ASSERT_EQ(run.Steps(), 100);
  ASSERT_EQ(run.StepCopies[0].size(), 1u);
  EXPECT_EQ(run.StepCopies[0][0].Dst, (TRect{396, 297, 404, 303}));
  EXPECT_EQ(run.StepCopies[0][0].Src, run.StepCopies[0][0].Dst);
  EXPECT_EQ(run.StepCopies[1][0].Dst, (TRect{392, 294, 408, 306}));
  EXPECT_EQ(run.StepCopies[99][0].Dst, (TRect{0, 0, 800, 600}));
}

TEST(BoxOut, TheLastBoxMayReachPastTheEdges) {
  // W = 42, N = 4: d = 10, boxes of half-width 10, 20 and 30; the last runs 9 pixels past each
  // side and is clipped by the canvas.
  const TTraceRun run = RunTrace(69, 42, 20, 4);
  ASSERT_EQ(run.Steps(), 3);
  EXPECT_EQ(run.StepCopies[2][0].Dst, (TRect{-9, -4, 51, 24}));
  EXPECT_EQ(run.Frames[2], run.To);
}

TEST(BoxOut, MoreStepsThanPixelsStepOnePixel) {
  // N larger than W: d = 1, about W / 2 steps.
  const TTraceRun run = RunTrace(69, 20, 10, 64);
  EXPECT_EQ(run.Steps(), 10);
  EXPECT_EQ(run.StepCopies[0][0].Dst, (TRect{9, 5, 11, 5}));
}

// The frame "Box In" must show: the new picture with the box of the old one on it.
TBitmap32 BoxInFrame(const TTraceRun& run, int32_t f) {
  const int32_t w = run.To.Width(), h = run.To.Height();
  const int32_t g = int32_t(std::nearbyint(f * (double(h) / w)));
  TBitmap32 frame = run.To;
  const TRect box{w / 2 - f, h / 2 - g, w / 2 + f, h / 2 + g};
  frame.CopyRect(box, run.From, box);
  return frame;
}

TEST(BoxIn, FramesAtFourSteps) {
  // W = 80, N = 4: d = 20; half-widths 40 and 20, then the final copy.
  const TTraceRun run = RunTrace(70, 80, 60, 4);
  ASSERT_EQ(run.Steps(), 2);
  for (const std::vector<TTransCopy>& copies : run.StepCopies) {
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Op, TTransCopyOp::Work);
    EXPECT_EQ(copies[0].Src, (TRect{0, 0, 80, 60}));
    EXPECT_EQ(copies[0].Dst, (TRect{0, 0, 80, 60}));
  }
  EXPECT_EQ(run.Frames[0], run.From);
  EXPECT_EQ(run.Frames[1], BoxInFrame(run, 20));
  EXPECT_EQ(run.Final, run.To);
}

TEST(BoxIn, EveryFrameIsComposedAsIfFromScratch) {
  // Odd sizes, tall and wide, many small steps: each frame equals the full composition.
  struct TCase {
    int32_t W, H, N;
  };
  const TCase cases[] = {{83, 61, 40}, {31, 77, 16}, {64, 9, 200}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " N=" << c.N);
    const TTraceRun run = RunTrace(70, c.W, c.H, c.N);
    const int32_t d = std::max(c.W / c.N, 1);
    int32_t step = 0;
    for (int32_t f = c.W / 2; f > 0; f -= d, ++step) {
      ASSERT_LT(step, int32_t(run.Frames.size()));
      EXPECT_EQ(run.Frames[size_t(step)], BoxInFrame(run, f)) << "half-width " << f;
    }
    EXPECT_EQ(run.Steps(), step);
  }
}

}  // namespace
}  // namespace saver
