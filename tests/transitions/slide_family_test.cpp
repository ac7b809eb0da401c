// The slide family (effects 1-22) through the engine, checked on the traced copies.
#include <gtest/gtest.h>

#include <vector>

#include "trace_harness.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::TTraceRun;

// The copies of one step as (op, src, dst), for comparison with a worked case.
struct TExpectedCopy {
  TTransCopyOp Op;
  TRect Src, Dst;
};

void ExpectStep(const TTraceRun& run, int32_t step, const std::vector<TExpectedCopy>& expected) {
  SCOPED_TRACE(::testing::Message() << "step " << step);
  ASSERT_LE(step, int32_t(run.StepCopies.size()));
  const std::vector<TTransCopy>& copies = run.StepCopies[size_t(step) - 1];
  ASSERT_EQ(copies.size(), expected.size());
  for (size_t i = 0; i < copies.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "copy " << i);
    EXPECT_EQ(copies[i].Op, expected[i].Op);
    EXPECT_EQ(copies[i].Src, expected[i].Src);
    EXPECT_EQ(copies[i].Dst, expected[i].Dst);
  }
}

constexpr TTransCopyOp kNew = TTransCopyOp::New;
constexpr TTransCopyOp kOld = TTransCopyOp::Old;

TEST(SlideFamily, SlideFromLeftAtFourSteps) {
  // Offsets -0.75 W, -0.5 W, -0.25 W and 0.
  const TTraceRun run = RunTrace(5, 40, 30, 4);
  EXPECT_EQ(run.Steps(), 4);
  ExpectStep(run, 1, {{kNew, {30, 0, 40, 30}, {0, 0, 10, 30}}});
  ExpectStep(run, 2, {{kNew, {20, 0, 40, 30}, {0, 0, 20, 30}}});
  ExpectStep(run, 3, {{kNew, {10, 0, 40, 30}, {0, 0, 30, 30}}});
  ExpectStep(run, 4, {{kNew, {0, 0, 40, 30}, {0, 0, 40, 30}}});
  EXPECT_EQ(run.Frames[3], run.To);
}

TEST(SlideFamily, WholePictureSlidesComeFromTheirCorners) {
  // After one of four steps, the quarter of the picture nearest the far corner shows at the
  // named corner.
  struct TCase {
    int32_t Effect;
    TRect Src, Dst;
  };
  const TCase cases[] = {
      {1, {30, 21, 40, 28}, {0, 0, 10, 7}},    // from up left
      {2, {0, 21, 10, 28}, {30, 0, 40, 7}},    // from up right
      {3, {0, 0, 10, 7}, {30, 21, 40, 28}},    // from bottom right
      {4, {30, 0, 40, 7}, {0, 21, 10, 28}},    // from bottom left
      {6, {0, 0, 10, 28}, {30, 0, 40, 28}},    // from right
      {7, {0, 0, 40, 7}, {0, 21, 40, 28}},     // from bottom
      {8, {0, 21, 40, 28}, {0, 0, 40, 7}},     // from up
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect);
    const TTraceRun run = RunTrace(c.Effect, 40, 28, 4);
    EXPECT_EQ(run.Steps(), 4);
    ExpectStep(run, 1, {{kNew, c.Src, c.Dst}});
  }
}

TEST(SlideFamily, DoorCloseAtAnOddWidth) {
  // W = 801: halves of 400 and 401; the right half's last offset is -0.5 and 800.5 rounds to 800.
  const TTraceRun run = RunTrace(9, 801, 2, 4);
  EXPECT_EQ(run.Steps(), 4);
  ExpectStep(run, 4, {{kNew, {0, 0, 400, 2}, {0, 0, 400, 2}},
                      {kNew, {401, 0, 801, 2}, {400, 0, 800, 2}}});
}

TEST(SlideFamily, DoorOpenSlidesTheOldHalvesOutAndUnfoldsFromTheMiddle) {
  // W / N / 2 = 5: the slides start at +-5 and first draw at offset 0; the folds start one pixel
  // to either side of the middle; fold 2 has one step more.
  const TTraceRun run = RunTrace(10, 40, 30, 4);
  EXPECT_EQ(run.Steps(), 5);
  ExpectStep(run, 1, {{kOld, {0, 0, 20, 30}, {0, 0, 20, 30}},
                      {kOld, {20, 0, 40, 30}, {20, 0, 40, 30}},
                      {kNew, {19, 0, 24, 30}, {19, 0, 24, 30}},
                      {kNew, {16, 0, 21, 30}, {16, 0, 21, 30}}});
  ExpectStep(run, 2, {{kOld, {5, 0, 20, 30}, {0, 0, 15, 30}},
                      {kOld, {20, 0, 35, 30}, {25, 0, 40, 30}},
                      {kNew, {24, 0, 29, 30}, {24, 0, 29, 30}},
                      {kNew, {11, 0, 16, 30}, {11, 0, 16, 30}}});
  // Step 5: the slides and fold 1 repeat their last copies; fold 2 ends clipped at the left edge.
  ExpectStep(run, 5, {{kOld, {15, 0, 20, 30}, {0, 0, 5, 30}},
                      {kOld, {20, 0, 25, 30}, {35, 0, 40, 30}},
                      {kNew, {34, 0, 39, 30}, {34, 0, 39, 30}},
                      {kNew, {0, 0, 1, 30}, {0, 0, 1, 30}}});
  // After N steps the gap between the doors shows the new picture; the outermost columns still
  // show the doors (old picture, moved out by 15 pixels) and are left to the final copy.
  const TBitmap32& frame4 = run.Frames[3];
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 1; x < 39; ++x)
      ASSERT_EQ(frame4.Pixel(x, y), run.To.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(frame4.Pixel(0, y), run.From.Pixel(15, y));
    EXPECT_EQ(frame4.Pixel(39, y), run.From.Pixel(24, y));
  }
  // In the extra step the finished left door repeats its last copy over the band it had left.
  EXPECT_EQ(run.Frames[4].Pixel(0, 0), run.To.Pixel(0, 0));
  EXPECT_EQ(run.Frames[4].Pixel(1, 0), run.From.Pixel(16, 0));
  EXPECT_EQ(run.Final, run.To);
}

TEST(SlideFamily, FallingColumnsLandOnePerStep) {
  // N = 4 (N div 4 = 1): column j lands after 4 + (j - 1) steps; the effect lasts 13 steps.
  const int32_t w = 40, h = 32;
  const TTraceRun run = RunTrace(14, w, h, 4);
  ASSERT_EQ(run.Steps(), 13);
  for (int32_t step = 1; step <= 13; ++step) {
    const std::vector<TTransCopy>& copies = run.StepCopies[size_t(step) - 1];
    for (int32_t j = 1; j <= 10; ++j) {
      const TRect column{(j - 1) * w / 10, 0, j * w / 10, h};
      bool landed = false;
      for (const TTransCopy& c : copies)
        if (c.Dst == column && c.Src == column) landed = true;
      EXPECT_EQ(landed, step >= 3 + j) << "step " << step << " column " << j;
      // In place on the canvas exactly when landed.
      const TBitmap32& frame = run.Frames[size_t(step) - 1];
      EXPECT_EQ(frame.Pixel(column.Left, 0) == run.To.Pixel(column.Left, 0), step >= 3 + j)
          << "step " << step << " column " << j;
    }
  }
}

TEST(SlideFamily, SlidingColumnsStaggerRowsTheSameWay) {
  const TTraceRun run = RunTrace(16, 40, 30, 8);
  // 8 + 9 x 2 steps; row 10 first reaches its place in the last one.
  ASSERT_EQ(run.Steps(), 26);
  const TRect row10{0, 27, 40, 30};
  const std::vector<TTransCopy>& last = run.StepCopies[25];
  ASSERT_EQ(last.size(), 10u);
  EXPECT_EQ(last[9].Dst, row10);
  EXPECT_EQ(last[9].Src, row10);
  EXPECT_NE(run.StepCopies[24].back().Dst, row10);
}

TEST(SlideFamily, BlindsAt1366StartOneColumnOutAndEndInPlace) {
  // Start offset -Ceil(136.6) = -137 against columns of 136 or 137 pixels; the last offset is
  // -0.4, which rounds to nothing.
  const TTraceRun run = RunTrace(21, 1366, 2, 4);
  ASSERT_EQ(run.Steps(), 4);
  const std::vector<TTransCopy>& last = run.StepCopies[3];
  ASSERT_EQ(last.size(), 10u);
  for (int32_t j = 1; j <= 10; ++j) {
    const TRect column{(j - 1) * 1366 / 10, 0, j * 1366 / 10, 2};
    EXPECT_EQ(last[size_t(j) - 1].Dst, column) << j;
    EXPECT_EQ(last[size_t(j) - 1].Src, column) << j;
  }
  // First step: offset -137 + 34.15 = -102.85, so 103 pixels of each column are still out.
  const TTransCopy& first = run.StepCopies[0][0];
  EXPECT_EQ(first.Dst, (TRect{0, 0, 33, 2}));
  EXPECT_EQ(first.Src, (TRect{103, 0, 136, 2}));
  // "Blinds Slide Left" mirrors it.
  const TTraceRun left = RunTrace(22, 1366, 2, 4);
  EXPECT_EQ(left.StepCopies[0][0].Dst, (TRect{103, 0, 136, 2}));
  EXPECT_EQ(left.StepCopies[0][0].Src, (TRect{0, 0, 33, 2}));
}

TEST(SlideFamily, StaircaseUpAndBottomOverlapsByOneRowFromSidesDoesNot) {
  // In the last step every part is in place: its copy is its whole area.
  // At 40 x 40 every start offset is whole, so every part lands exactly.
  const int32_t w = 40, h = 40;
  const TTraceRun cols = RunTrace(20, w, h, 4);
  ASSERT_EQ(cols.Steps(), 13);
  const std::vector<TTransCopy>& c = cols.StepCopies[12];
  ASSERT_EQ(c.size(), 20u);
  for (int32_t m = 1; m <= 10; ++m) {
    const TTransCopy& upper = c[size_t(10 - m)];  // column 11 - m, upper part
    const TTransCopy& lower = c[size_t(9 + m)];
    SCOPED_TRACE(::testing::Message() << "column " << 11 - m);
    EXPECT_EQ(lower.Dst.Left, upper.Dst.Left);
    EXPECT_EQ(lower.Dst.Top, upper.Dst.Bottom - 1);
    EXPECT_EQ(lower.Dst.Bottom, h);
    EXPECT_EQ(lower.Src, lower.Dst);
  }
  EXPECT_EQ(c[0].Dst, (TRect{0, 0, 4, 40}));     // column 1's upper part is the whole column
  EXPECT_EQ(c[19].Dst, (TRect{0, 39, 4, 40}));   // and its lower part the bottom row

  const TTraceRun rows = RunTrace(19, w, h, 4);
  ASSERT_EQ(rows.Steps(), 13);
  const std::vector<TTransCopy>& r = rows.StepCopies[12];
  // Row 1's right part is empty (it starts at W) and is drawn as an empty copy.
  ASSERT_EQ(r.size(), 20u);
  for (int32_t m = 1; m <= 10; ++m) {
    const TTransCopy& left = r[size_t(10 - m)];  // row 11 - m
    const TTransCopy& right = r[size_t(9 + m)];
    SCOPED_TRACE(::testing::Message() << "row " << 11 - m);
    EXPECT_EQ(right.Dst.Left, left.Dst.Right);
    EXPECT_EQ(right.Dst.Top, left.Dst.Top);
    EXPECT_EQ(right.Dst.Right, w);
  }
}

TEST(SlideFamily, StaircaseTenthsRoundInExtendedPrecision) {
  // Width 15: the split of row 4 lies at 15 - (3 x 0.1) x 15 = 10.5 exactly, which goes to the
  // even 10; a double tenth would give 10.500000000000002 and 11. Its right part (m = 7) starts
  // at (7 x 0.1) x 15 = 10.5 as well, and meets it.
  const TTraceRun run = RunTrace(19, 15, 20, 4);
  const std::vector<TTransCopy>& last = run.StepCopies.back();
  ASSERT_EQ(last.size(), 20u);
  EXPECT_EQ(last[3].Dst, (TRect{0, 6, 10, 8}));
  EXPECT_EQ(last[16].Dst, (TRect{10, 6, 15, 8}));
}

TEST(SlideFamily, IrisCloseTurnsRoundTheCentre) {
  const TTraceRun run = RunTrace(12, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 4);
  // Step 1, speeds 5 and 3.75: top-left from the left, top-right from the top, bottom-left from
  // the bottom, bottom-right from the right.
  ExpectStep(run, 1, {{kNew, {15, 0, 20, 15}, {0, 0, 5, 15}},
                      {kNew, {20, 11, 40, 15}, {20, 0, 40, 4}},
                      {kNew, {0, 15, 20, 19}, {0, 26, 20, 30}},
                      {kNew, {20, 15, 25, 30}, {35, 15, 40, 30}}});
}

TEST(SlideFamily, TooManyStepsForThirtyTwoBitsEndTheTransition) {
  // Stagger(10) = N + 9 x (N div 4) overflows 32 bits: the set-up throws, the thread swallows it.
  testing::TTraceRequest request;
  request.Effect = 14;
  request.Steps = 2147483647;
  request.KeepFrames = false;
  const TTraceRun run = RunTrace(request);
  EXPECT_TRUE(run.Stats.Failed);
  EXPECT_EQ(run.Steps(), 0);
}

}  // namespace
}  // namespace saver
