// Zoom effects 103-114: each area's destination per step, what it shows, and the end.
#include <gtest/gtest.h>

#include <vector>

#include "draw/scale.h"
#include "trace_harness.h"
#include "transitions/zoom.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::TTraceRun;

// The part of `frame` inside rect, as a bitmap.
TBitmap32 Crop(const TBitmap32& frame, const TRect& rect) {
  TBitmap32 out(rect.Width(), rect.Height());
  out.CopyRect(out.BoundsRect(), frame, rect);
  return out;
}

TEST(Zoom, StepMovesTheEdgesBeforeRoundingAndStopsWhenDone) {
  TBitmap32 picture(801, 601);
  TZoom zoom;
  // Zoom In on an odd width: the right edge ends at 400 + 4 x 100.125 = 800.5, which rounds to
  // the even 800; the left edge at -0.5 rounds to 0.
  zoom.Init(400, 300, 0, 0, 4, -801.0 / 2 / 4, -601.0 / 2 / 4, 801.0 / 2 / 4, 601.0 / 2 / 4, 0, 0,
            801, 601, picture);
  const TRect expected[] = {{300, 225, 500, 375}, {200, 150, 600, 450}, {100, 75, 700, 525},
                            {0, 0, 800, 600}};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(zoom.Step(), k < 3) << k;
    EXPECT_EQ(zoom.FDstRect, expected[k]) << k;
    EXPECT_EQ(zoom.FSrcRect, (TRect{0, 0, 801, 601}));
  }
  EXPECT_FALSE(zoom.Step());
  EXPECT_EQ(zoom.FDstRect, expected[3]);
}

TEST(Zoom, ZoomInWithFourStepsOnAnOddPicture) {
  // 41 x 31, N = 4: the whole picture at a quarter, half, three quarters and full size around
  // the centre (20, 15), each edge rounded with ties to even; after the last step the last
  // column and row still show the old picture until the final copy.
  const TTraceRun run = RunTrace(103, 41, 31, 4);
  ASSERT_EQ(run.Steps(), 4);
  const TRect expected[] = {{15, 11, 25, 19}, {10, 7, 30, 23}, {5, 3, 35, 27}, {0, 0, 40, 30}};
  for (int32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(::testing::Message() << "step " << k + 1);
    ASSERT_EQ(run.StepCopies[size_t(k)].size(), 1u);
    const TTransCopy& copy = run.StepCopies[size_t(k)][0];
    EXPECT_EQ(copy.Op, TTransCopyOp::Work);
    EXPECT_EQ(copy.Dst, expected[k]);
    EXPECT_EQ(copy.Src, expected[k]);
    // The area shows the whole new picture scaled into it.
    TBitmap32 scaled(expected[k].Width(), expected[k].Height());
    ScaleDraw(scaled, scaled.BoundsRect(), run.To, run.To.BoundsRect(), TResampler::Nearest,
              TDrawMode::dmOpaque, 255);
    EXPECT_EQ(Crop(run.Frames[size_t(k)], expected[k]), scaled);
  }
  EXPECT_EQ(Crop(run.Frames[3], TRect{40, 0, 41, 31}), Crop(run.From, TRect{40, 0, 41, 31}));
  EXPECT_EQ(run.Final, run.To);
}

TEST(Zoom, EveryKindCopiesItsAreasInOrderAndEndsWithTheWholePicture) {
  // 40 x 32 (divisible by 4), N = 4: every area ends at its full size on the N-th step, where
  // source and destination agree in size, so the last frame is the new picture itself.
  struct TCase {
    int32_t Effect;
    std::vector<TRect> FirstStep;  // destinations of step 1, in the order of the areas
  };
  const std::vector<TCase> cases = {
      {103, {{15, 12, 25, 20}}},
      {104, {{0, 0, 10, 8}}},
      {105, {{30, 0, 40, 8}}},
      {106, {{0, 24, 10, 32}}},
      {107, {{30, 24, 40, 32}}},
      {108, {{0, 0, 10, 32}}},
      {109, {{0, 0, 40, 8}}},
      {110, {{30, 0, 40, 32}}},
      {111, {{0, 24, 40, 32}}},
      {112, {{0, 0, 5, 32}, {35, 0, 40, 32}}},
      {113, {{0, 0, 40, 4}, {0, 28, 40, 32}}},
      {114, {{8, 6, 12, 10}, {28, 6, 32, 10}, {8, 22, 12, 26}, {28, 22, 32, 26}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect);
    const TTraceRun run = RunTrace(c.Effect, 40, 32, 4);
    EXPECT_FALSE(run.Stats.Failed);
    ASSERT_EQ(run.Steps(), 4);
    for (const auto& copies : run.StepCopies) ASSERT_EQ(copies.size(), c.FirstStep.size());
    for (size_t a = 0; a < c.FirstStep.size(); ++a) {
      EXPECT_EQ(run.StepCopies[0][a].Dst, c.FirstStep[a]);
      EXPECT_EQ(run.StepCopies[0][a].Src, c.FirstStep[a]);
    }
    EXPECT_EQ(run.Frames.back(), run.To);
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(Zoom, DoorCloseHalvesMeetInTheMiddle) {
  // W = 1280, N = 320: each half grows 2 pixels per step from its own edge, showing its half of
  // the picture squeezed; after 320 steps the halves meet at x = 640.
  testing::TTraceRequest request;
  request.Effect = 112;
  request.Width = 1280;
  request.Height = 2;
  request.Steps = 320;
  request.KeepFrames = false;
  const TTraceRun run = RunTrace(request);
  ASSERT_EQ(run.Steps(), 320);
  for (int32_t k = 1; k <= 320; ++k) {
    const auto& copies = run.StepCopies[size_t(k) - 1];
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Dst, (TRect{0, 0, 2 * k, 2})) << k;
    EXPECT_EQ(copies[1].Dst, (TRect{1280 - 2 * k, 0, 1280, 2})) << k;
  }
}

TEST(Zoom, DestinationsBelowHalfAPixelDrawNothing) {
  // N = 100 on 40 x 30: Zoom From Left grows 0.4 pixels per step, so step 1 rounds to an empty
  // destination and leaves the old picture; step 2 (0.8) shows one column.
  const TTraceRun run = RunTrace(108, 40, 30, 100);
  ASSERT_EQ(run.Steps(), 100);
  EXPECT_EQ(run.StepCopies[0][0].Dst, (TRect{0, 0, 0, 30}));
  EXPECT_EQ(run.Frames[0], run.From);
  EXPECT_EQ(run.StepCopies[1][0].Dst, (TRect{0, 0, 1, 30}));
  EXPECT_NE(run.Frames[1], run.From);
  EXPECT_EQ(run.Final, run.To);
}

}  // namespace
}  // namespace saver
