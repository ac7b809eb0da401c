// Polygon region effects 77-95: which triangles each step adds, and when the loop ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "draw/region.h"
#include "region_checks.h"
#include "trace_harness.h"
#include "transitions/region_reveal.h"
#include "transitions/trans_trace.h"

namespace saver {
namespace {

using testing::ChangesWithin;
using testing::RunTrace;
using testing::TTraceRun;

using testing::NewPixels;

TRegion Minus(const TRegion& a, const TRegion& b) { return TRegion::Combine(a, b, TCombineMode::Diff); }

// Plays an effect on large pictures, keeping only the frames of the steps asked for.
std::map<int32_t, TBitmap32> PlayKeeping(int32_t effect, int32_t w, int32_t h, int32_t n,
                                         std::vector<int32_t> keep, TTransStats& stats) {
  TTransTraceRequest request;
  request.Effect = effect;
  request.Width = w;
  request.Height = h;
  request.Steps = n;
  std::map<int32_t, TBitmap32> frames;
  TTransTraceObserver observer;
  observer.OnFrame = [&](int32_t step, const TBitmap32& canvas) {
    if (std::find(keep.begin(), keep.end(), step - 1) != keep.end()) frames[step - 1] = canvas;
  };
  stats = testing::PlayObserved(request, observer).Stats;
  return frames;
}

TEST(Polygon, RightTriangleRowsAreThoseOfThePolygon) {
  // The grid triangles are rasterised row by row without a polygon region; the rows must be the
  // polygon's to the pixel.
  struct TCase {
    int32_t X, Y, LegX, LegY;
  };
  const TCase cases[] = {{0, 0, 7, 5},  {3, -2, 1, 9},   {10, 4, 13, 13}, {-5, 6, 40, 3},
                         {2, 2, 0, 5},  {2, 2, 5, 0},    {0, 0, 1, 1},    {7, 1, 641, 479},
                         {1, 1, 3, 17}, {-9, -9, 18, 18}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y << " legs " << c.LegX << "x" << c.LegY);
    TSpanUnion rows;
    rows.Reset(TRect{-100, -100, 1000, 1000});
    RightTriangleSpans(c.X, c.Y, c.LegX, c.LegY, [&](int64_t y, int64_t x0, int64_t x1) {
      rows.Add(int32_t(y), int32_t(x0), int32_t(x1));
    });
    EXPECT_EQ(rows.Finish(), Triangle({c.X, c.Y}, {c.X, c.Y + c.LegY}, {c.X + c.LegX, c.Y}));
  }
}

TEST(Polygon, StepCountsCopiesAndEndForEveryKind) {
  // N + 1 steps (i = 0 to N), Triangles ceil(N / 2) + 2; every region at i = 0 is empty.
  constexpr int32_t kW = 40, kH = 30, kN = 10;
  const TRect all{0, 0, kW, kH};
  for (int32_t effect = 77; effect <= 95; ++effect) {
    SCOPED_TRACE(::testing::Message() << "effect " << effect);
    const TTraceRun run = RunTrace(effect, kW, kH, kN);
    EXPECT_FALSE(run.Stats.Failed);
    ASSERT_EQ(run.Steps(), effect == 87 ? 5 + 2 : kN + 1);
    ASSERT_EQ(run.Frames.size(), run.StepCopies.size());
    for (size_t k = 0; k < run.StepCopies.size(); ++k) {
      const auto& copies = run.StepCopies[k];
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(copies[0].Op, TTransCopyOp::Work);
      // The part of the work picture the step changed: within the screen, and holding every
      // pixel that differs from the frame before.
      EXPECT_EQ(copies[0].Src, copies[0].Dst);
      EXPECT_EQ(IntersectRect(copies[0].Dst, all), copies[0].Dst);
      EXPECT_TRUE(ChangesWithin(k == 0 ? run.From : run.Frames[k - 1], run.Frames[k], copies[0].Dst)) << "step " << k + 1;
    }
    EXPECT_EQ(run.Frames.front(), run.From);
    EXPECT_TRUE(run.Stats.FinalCopy);
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(Polygon, ShapesThatEndCoveringTheScreen) {
  // With N = 4 these cover the screen on their last step: the diagonal unfolds (legs 2W, 2H at
  // i = 4), the propellers, the clocks, the window washer, the quarter clocks, the diamonds
  // (legs W and H from each corner, or half-diagonals W and H from the centre).
  const int32_t covering[] = {77, 78, 79, 80, 81, 82, 83, 84, 86, 88, 89, 90, 91, 92, 93};
  for (int32_t effect : covering) {
    SCOPED_TRACE(::testing::Message() << "effect " << effect);
    const TTraceRun run = RunTrace(effect, 40, 30, 4);
    ASSERT_EQ(run.Steps(), 5);
    EXPECT_EQ(run.Frames.back(), run.To);
  }
}

TEST(Polygon, DiagonalUnfoldWithFourSteps) {
  // Legs 0, W/2, W, 3W/2, 2W: the long side is the other diagonal at i = 2, and only i = 4
  // passes the opposite corner.
  const TTraceRun run = RunTrace(77, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 5);
  EXPECT_EQ(NewPixels(run.Frames[1], run.To), Triangle({0, 0}, {0, 15}, {20, 0}));
  EXPECT_EQ(NewPixels(run.Frames[2], run.To), Triangle({0, 0}, {0, 30}, {40, 0}));
  EXPECT_FALSE(NewPixels(run.Frames[3], run.To).Contains(39, 29));
  EXPECT_EQ(run.Frames[4], run.To);
}

TEST(Polygon, ClockWithTenStepsGivesTheQuartersUnequalSteps) {
  // N / 4 = 2.5: top quarter for i = 0..2, right 3..5, bottom 6..7 (up to 7.5), left 8..10.
  constexpr int32_t kW = 40, kH = 30;
  const TPoint c{20, 15};
  const TRegion quarters[] = {Triangle({0, 0}, {kW, 0}, c), Triangle({kW, 0}, {kW, kH}, c),
                              Triangle({kW, kH}, {0, kH}, c), Triangle({0, kH}, {0, 0}, c)};
  const int32_t quarterOf[] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
  const TTraceRun run = RunTrace(83, kW, kH, 10);
  ASSERT_EQ(run.Steps(), 11);
  TRegion before;
  for (int32_t i = 1; i <= 10; ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i);
    const TRegion now = NewPixels(run.Frames[size_t(i)], run.To);
    const TRegion added = Minus(now, before);
    EXPECT_FALSE(added.IsEmpty());
    EXPECT_TRUE(Minus(added, quarters[quarterOf[i]]).IsEmpty());
    before = now;
  }
  // The right quarter's first step starts its hand at a fifth of the height: ceil(4 x 0.5 x 30
  // / 10) = 6.
  EXPECT_EQ(Minus(NewPixels(run.Frames[3], run.To), NewPixels(run.Frames[2], run.To)),
            Triangle({kW, 0}, c, {kW, 6}));
}

TEST(Polygon, QuarterClockTurnsTheCornerWithTheWholeHalf) {
  // 1280 x 1024, N = 320: the tip moves ceil(7.2 i) along the path; ceil(7.2 x 177) = 1275 is
  // still on the top edge, ceil(7.2 x 178) = 1282 is past the corner, so step 178 takes the
  // middle branch and fills the whole upper-left half.
  TTransStats stats;
  std::map<int32_t, TBitmap32> frames = PlayKeeping(88, 1280, 1024, 320, {177, 178}, stats);
  EXPECT_FALSE(stats.Failed);
  EXPECT_EQ(stats.Steps, 321);
  ASSERT_EQ(frames.size(), 2u);
  const TBitmap32 to = TestPicture(1280, 1024, 1);
  const TRegion half = Triangle({0, 0}, {0, 1024}, {1280, 0});
  const TRegion at177 = NewPixels(frames[177], to), at178 = NewPixels(frames[178], to);
  EXPECT_TRUE(Minus(at177, Triangle({0, 0}, {0, 1024}, {1275, 0})).IsEmpty());
  EXPECT_FALSE(Minus(half, at177).IsEmpty());
  EXPECT_EQ(at178, half);
}

TEST(Polygon, TrianglesEndWithOneLargeStep) {
  // N = 20: c = 10. Steps 0..10 grow the 7 x 7 grid (at i = c the legs are twice the grid
  // spacing of 10 x 8 and cover the cells); step 11 is drawn as at i = 21 and ends the loop.
  // At i = 8 the legs 16 x 13 still miss a cell's far corner (9 / 16 + 7 / 13 > 1).
  const TTraceRun run = RunTrace(87, 60, 48, 20);
  ASSERT_EQ(run.Steps(), 12);
  EXPECT_NE(run.Frames[8], run.To);
  EXPECT_EQ(run.Frames[10], run.To);
  EXPECT_EQ(run.Frames[11], run.To);
  // The grid triangle at (10, 8) at i = 1: legs ceil(60 / 10 / 3) = 2 and ceil(48 / 30) = 2.
  const TRegion first = NewPixels(run.Frames[1], run.To);
  EXPECT_TRUE(Minus(Triangle({10, 8}, {10, 10}, {12, 8}), first).IsEmpty());
}

TEST(Polygon, ChaosStarTurnsOneRadianPerStepAroundRR) {
  // i = 1 on 40 x 30, N = 10: the far corners are (R + [cos 1 x 3], R + [sin 1 x 4]) = (22, 23)
  // and (R + [cos(1 + pi/2) x 3], R + [sin(1 + pi/2) x 4]) = (17, 22), measured from (R, R) =
  // (20, 20); the first corner is the centre (20, 15).
  const TTraceRun run = RunTrace(85, 40, 30, 10);
  ASSERT_EQ(run.Steps(), 11);
  EXPECT_EQ(NewPixels(run.Frames[1], run.To), Triangle({20, 15}, {22, 23}, {17, 22}));
}

}  // namespace
}  // namespace saver
