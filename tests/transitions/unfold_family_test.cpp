// The unfold family (effects 23-64) through the engine, checked on the traced copies: every fold
// is copied every step, so copy i of a step is fold i + 1.
#include <gtest/gtest.h>

#include <vector>

#include "trace_harness.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::RunWithoutFrames;
using testing::TTraceRequest;
using testing::TTraceRun;

// The rectangle of fold `fold` (1-based) in step `step` (1-based); folds copy src = dst.
TRect FoldRect(const TTraceRun& run, int32_t step, int32_t fold) {
  const TTransCopy& c = run.StepCopies.at(size_t(step) - 1).at(size_t(fold) - 1);
  EXPECT_EQ(c.Src, c.Dst);
  EXPECT_EQ(c.Op, TTransCopyOp::New);
  return c.Dst;
}

// The rectangles of one fold over steps first..first + expected.size() - 1.
void ExpectFold(const TTraceRun& run, int32_t fold, int32_t first,
                const std::vector<TRect>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    const int32_t step = first + int32_t(i);
    EXPECT_EQ(FoldRect(run, step, fold), expected[i]) << "fold " << fold << " step " << step;
  }
}

TEST(UnfoldFamily, SingleSweepsAtFourSteps) {
  const TTraceRun left = RunTrace(23, 40, 30, 4);
  EXPECT_EQ(left.Steps(), 4);
  ExpectFold(left, 1, 1, {{0, 0, 10, 30}, {10, 0, 20, 30}, {20, 0, 30, 30}, {30, 0, 40, 30}});
  EXPECT_EQ(left.Frames[3], left.To);

  // From the far edge: one step more, the last band lies left of the picture and is empty.
  const TTraceRun right = RunTrace(24, 40, 30, 4);
  EXPECT_EQ(right.Steps(), 5);
  ExpectFold(right, 1, 1,
             {{30, 0, 40, 30}, {20, 0, 30, 30}, {10, 0, 20, 30}, {0, 0, 10, 30}, {0, 0, 0, 30}});

  const TTraceRun bottom = RunTrace(26, 40, 30, 4);
  EXPECT_EQ(bottom.Steps(), 5);
  // Bands of Ceil(7.5) = 8 rows at 30, 22.5, 15, 7.5, 0, each rounded to even.
  ExpectFold(bottom, 1, 1,
             {{0, 22, 40, 30}, {0, 14, 40, 22}, {0, 7, 40, 15}, {0, 0, 40, 8}, {0, 0, 40, 0}});
}

TEST(UnfoldFamily, CornerUnfoldPaintsTwoMovingEdges) {
  // "Unfold From Up Left", N = 4 at 40 x 32: the column band enters over the top edge and the
  // row band over the left edge; a band with both edges outside in one direction is not drawn.
  const TTraceRun run = RunTrace(27, 40, 32, 4);
  EXPECT_EQ(run.Steps(), 4);
  ExpectFold(run, 1, 1, {{0, 0, 10, 0}, {10, 0, 20, 8}, {20, 0, 30, 16}, {30, 0, 40, 24}});
  ExpectFold(run, 2, 1, {{0, 0, 10, 8}, {0, 8, 20, 16}, {0, 16, 30, 24}, {0, 24, 40, 32}});
}

TEST(UnfoldFamily, AllCornersEmptyFirstCompleteAfterNPlusOne) {
  const TTraceRun run = RunTrace(33, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 6);
  for (int32_t fold = 1; fold <= 4; ++fold) EXPECT_TRUE(FoldRect(run, 1, fold).IsEmpty()) << fold;
  EXPECT_EQ(run.Frames[4], run.To);
  EXPECT_NE(run.Frames[3], run.To);
  // Folds 3 and 4 end one step past the centre; 1 and 2 repeat their last copy.
  EXPECT_EQ(FoldRect(run, 6, 1), (TRect{0, 0, 20, 15}));
  EXPECT_EQ(FoldRect(run, 6, 3), (TRect{15, 4, 35, 19}));
}

TEST(UnfoldFamily, UnfoldingFallingColumnsOneAfterAnother) {
  // N = 4, N div 2 = 2: column j is revealed during its own 4 steps, from step 2j - 1; 22 steps.
  const int32_t w = 40, h = 32;
  const TTraceRun run = RunTrace(36, w, h, 4);
  ASSERT_EQ(run.Steps(), 22);
  for (int32_t j = 1; j <= 10; ++j) {
    const int32_t left = 4 * (j - 1);
    for (int32_t step = 1; step <= 22; ++step) {
      const TRect r = FoldRect(run, step, j);
      const int32_t k = step - (2 * j - 1);  // 0..3 while the column is revealed
      if (k >= 0 && k <= 3) {
        EXPECT_EQ(r, (TRect{left, 8 * k, left + 4, 8 * k + 8})) << j << " " << step;
      } else if (k < 0) {
        EXPECT_TRUE(r.IsEmpty()) << j << " " << step;
      } else {
        EXPECT_EQ(r, (TRect{left, 24, left + 4, 32})) << j << " " << step;  // its last copy
      }
    }
  }
}

TEST(UnfoldFamily, ColumnsHorizontallyStepCountsGrowByFifteenPercent) {
  // N = 20: the row bands take 20, 23, 26, ..., 47 steps; each is still moving in its last one.
  const TTraceRun run = RunWithoutFrames(41, 40, 30, 20);
  ASSERT_EQ(run.Steps(), 47);
  for (int32_t k = 1; k <= 10; ++k) {
    const int32_t steps = 20 + 3 * (k - 1);
    EXPECT_NE(FoldRect(run, steps, k), FoldRect(run, steps - 1, k)) << k;
    if (steps < 47) {
      EXPECT_EQ(FoldRect(run, steps + 1, k), FoldRect(run, steps, k)) << k;
    }
  }
  // Fold 11 sweeps below the picture and never draws.
  for (int32_t step = 1; step <= 47; ++step) EXPECT_TRUE(FoldRect(run, step, 11).IsEmpty());
}

TEST(UnfoldFamily, LinesFromSidesBoundTheirCellsByHalfTheSize) {
  // Width 800, N = 800: M = 400, cells of 2 pixels, one-pixel lines from each side.
  const TTraceRun fine = RunWithoutFrames(43, 800, 2, 800);
  EXPECT_EQ(fine.Steps(), 400);
  EXPECT_EQ(FoldRect(fine, 1, 1), (TRect{0, 0, 1, 2}));
  EXPECT_EQ(FoldRect(fine, 1, 2), (TRect{799, 0, 800, 2}));
  EXPECT_EQ(FoldRect(fine, 2, 1), (TRect{2, 0, 3, 2}));
  EXPECT_EQ(fine.Final, fine.To);
  // N = 20: cells of 40 pixels, bands of 20.
  const TTraceRun coarse = RunWithoutFrames(43, 800, 2, 20);
  EXPECT_EQ(coarse.Steps(), 20);
  EXPECT_EQ(FoldRect(coarse, 2, 1), (TRect{40, 0, 60, 2}));
  EXPECT_EQ(FoldRect(coarse, 2, 2), (TRect{740, 0, 760, 2}));
}

TEST(UnfoldFamily, LinesAndBackReturnFromBeyondTheFarEdge) {
  // "Vertical Lines From Left & Back", N = 4 at 40 x 30: M = 4, the return band stays outside
  // for four steps, then paints the other halves of the cells with a band one pixel longer.
  const TTraceRun run = RunTrace(45, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 8);
  for (int32_t step = 1; step <= 4; ++step) EXPECT_TRUE(FoldRect(run, step, 2).IsEmpty()) << step;
  ExpectFold(run, 2, 5, {{34, 0, 40, 30}, {24, 0, 30, 30}, {14, 0, 20, 30}, {4, 0, 10, 30}});
  EXPECT_EQ(run.Frames[7], run.To);
}

TEST(UnfoldFamily, CrossLinesFromBottomLeft) {
  // N = 4 at 40 x 30: M = min(4, 15) = 4. The first-pass row band starts one row inside the
  // bottom edge, the return row band one row beyond -H.
  const TTraceRun run = RunTrace(57, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 8);
  ExpectFold(run, 1, 1, {{0, 0, 5, 30}, {10, 0, 15, 30}, {20, 0, 25, 30}, {30, 0, 35, 30}});
  ExpectFold(run, 2, 1, {{0, 25, 40, 29}, {0, 18, 40, 22}, {0, 10, 40, 14}, {0, 2, 40, 6}});
  for (int32_t step = 1; step <= 4; ++step) {
    EXPECT_TRUE(FoldRect(run, step, 3).IsEmpty()) << step;
    EXPECT_TRUE(FoldRect(run, step, 4).IsEmpty()) << step;
  }
  ExpectFold(run, 3, 5, {{0, 0, 40, 4}, {0, 6, 40, 12}, {0, 14, 40, 19}, {0, 22, 40, 26}});
  ExpectFold(run, 4, 5, {{34, 0, 40, 30}, {24, 0, 30, 30}, {14, 0, 20, 30}, {4, 0, 10, 30}});
  // The column bands of the two passes overlap by a pixel and cover the whole picture.
  EXPECT_EQ(run.Frames[7], run.To);
  EXPECT_NE(run.Frames[6], run.To);
}

TEST(UnfoldFamily, CrossLinesFromTheRightStartOnePixelInside) {
  const TTraceRun run = RunTrace(60, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 8);
  ExpectFold(run, 1, 1, {{34, 0, 39, 30}, {24, 0, 29, 30}});
  ExpectFold(run, 4, 5, {{0, 0, 5, 30}, {9, 0, 15, 30}});
}

TEST(UnfoldFamily, InterleavedLinesOddRowsFirstEvenRowsSecond) {
  // "Horizontal Lines From Left", N = 4 at 40 x 64: 32 rows of 2 pixels.
  const TTraceRun run = RunTrace(47, 40, 64, 4);
  ASSERT_EQ(run.Steps(), 8);
  ASSERT_EQ(run.StepCopies[0].size(), 32u);
  const TBitmap32& half = run.Frames[3];
  for (int32_t y = 0; y < 64; ++y) {
    const bool oddLine = (y / 2) % 2 == 0;  // line i = y / 2 + 1
    for (int32_t x = 0; x < 40; ++x) {
      const TColor32 expected = oddLine ? run.To.Pixel(x, y) : run.From.Pixel(x, y);
      ASSERT_EQ(half.Pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(run.Frames[7], run.To);
  // An even line reaches the left edge in step N, empty, then sweeps.
  EXPECT_EQ(FoldRect(run, 4, 2), (TRect{0, 2, 0, 4}));
  EXPECT_EQ(FoldRect(run, 5, 2), (TRect{0, 2, 10, 4}));
}

TEST(UnfoldFamily, InterleavedLinesFromBothSidesTogether) {
  // "Vertical Lines From Up & Bottom": odd columns fall, even columns rise, at the same time.
  const TTraceRun run = RunTrace(56, 64, 40, 4);
  ASSERT_EQ(run.Steps(), 5);
  EXPECT_EQ(FoldRect(run, 1, 1), (TRect{0, 0, 2, 10}));
  EXPECT_EQ(FoldRect(run, 1, 2), (TRect{2, 30, 4, 40}));
  EXPECT_EQ(run.Frames[3], run.To);
}

TEST(UnfoldFamily, SweepFromLeftAlternatesColumnByColumn) {
  // N = 4: S = max(4, 1) = 4; ten columns of 4 steps each, 41 steps.
  const int32_t w = 40, h = 32;
  const TTraceRun run = RunTrace(61, w, h, 4);
  ASSERT_EQ(run.Steps(), 41);
  for (int32_t j = 1; j <= 10; ++j) {
    const int32_t left = 4 * (j - 1);
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t step = 4 * (j - 1) + k + 1;
      const TRect expected = j % 2 == 1 ? TRect{left, 8 * k, left + 4, 8 * k + 8}
                                        : TRect{left, 24 - 8 * k, left + 4, 32 - 8 * k};
      EXPECT_EQ(FoldRect(run, step, j), expected) << j << " " << step;
    }
    // Before its turn a column is not drawn.
    if (j > 1) {
      EXPECT_TRUE(FoldRect(run, 4 * (j - 1), j).IsEmpty()) << j;
    }
  }
}

TEST(UnfoldFamily, DownloadsInFourPasses) {
  // 800 x 600, N = 200: D = min(50, 150) = 50, cells of 16 pixels, quarter bands of 4.
  const TTraceRun run = RunWithoutFrames(63, 800, 600, 200);
  ASSERT_EQ(run.Steps(), 200);
  for (int32_t q = 0; q <= 3; ++q) {
    SCOPED_TRACE(::testing::Message() << "fold " << q);
    // Pass q + 1: fold q paints quarter q of every cell, in order.
    for (int32_t cell = 0; cell < 50; ++cell) {
      const int32_t step = 50 * q + cell + 1;
      EXPECT_EQ(FoldRect(run, step, q + 1), (TRect{16 * cell + 4 * q, 0, 16 * cell + 4 * q + 4, 600}));
    }
    if (q > 0) {
      EXPECT_TRUE(FoldRect(run, 50 * q, q + 1).IsEmpty());
    }
  }
  EXPECT_EQ(run.Final, run.To);
  // Both downloads take their pass count from the height: 1024 x 768 at N = 1024 gives
  // D = min(256, 192) = 192.
  EXPECT_EQ(RunWithoutFrames(63, 1024, 768, 1024).Steps(), 768);
  EXPECT_EQ(RunWithoutFrames(64, 1024, 768, 1024).Steps(), 768);
}

TEST(UnfoldFamily, ColumnsVerticallyRisingBandsAreOneShorter) {
  const TTraceRun run = RunTrace(42, 40, 40, 4);
  // Falling bands Ceil(H / N + 1) = 11 rows, rising ones Ceil(H / N) = 10.
  EXPECT_EQ(FoldRect(run, 1, 1), (TRect{0, 0, 4, 11}));
  // Fold 12 rises in column 10 from 2 x H - 0.75 x H = 50: first drawn empty at the bottom
  // edge, then 10 rows high. Fold 11 lies right of the picture and never draws.
  EXPECT_EQ(FoldRect(run, 1, 12), (TRect{36, 40, 40, 40}));
  EXPECT_EQ(FoldRect(run, 2, 12), (TRect{36, 30, 40, 40}));
  EXPECT_TRUE(FoldRect(run, 1, 11).IsEmpty());
}

}  // namespace
}  // namespace saver
