// Random shape effects 96-100: one piece per step in a shuffled order, and the step limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/region.h"
#include "trace_harness.h"
#include "transitions/region_reveal.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::TTraceRun;

// The tight box of the pixels that changed between two frames ((0, 0, 0, 0) for none).
TRect ChangedBox(const TBitmap32& before, const TBitmap32& after) {
  TRect box{after.Width(), after.Height(), 0, 0};
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) {
        box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                    std::max(box.Bottom, y + 1)};
      }
  return box.IsEmpty() ? TRect{} : box;
}

int64_t CountNew(const TBitmap32& canvas, const TBitmap32& to) {
  int64_t n = 0;
  for (int32_t y = 0; y < canvas.Height(); ++y)
    for (int32_t x = 0; x < canvas.Width(); ++x) n += canvas.Pixel(x, y) == to.Pixel(x, y);
  return n;
}

TEST(RandomShapes, SpanUnionIsTheUnionOfTheShapesInsideItsBounds) {
  // Overlapping, touching and outlying shapes, as a step of the grid effects unites them.
  const TRect bounds{0, 0, 50, 40};
  const TRegion shapes[] = {
      TRegion::Ellipse(-5, -4, 15, 12), TRegion::Ellipse(5, 4, 25, 20),
      TRegion::Rectangle(20, 0, 30, 8), TRegion::Rectangle(30, 0, 40, 8),  // touching
      TRegion::Ellipse(40, 30, 60, 50), TRegion::Rectangle(0, 39, 50, 45),
      TRegion::Rectangle(60, 0, 70, 10),                                    // outside
      TRegion::Ellipse(10, 10, 12, 30)};
  TSpanUnion u;
  TRegion expected;
  for (int round = 0; round < 2; ++round) {  // the buffers are reused
    u.Reset(bounds);
    expected = TRegion();
    for (const TRegion& r : shapes) {
      u.Add(r);
      expected = TRegion::Combine(expected, r, TCombineMode::Or);
    }
    expected = TRegion::Combine(expected, TRegion::Rectangle(bounds), TCombineMode::And);
    EXPECT_EQ(u.Finish(), expected);
  }
  u.Reset(bounds);
  EXPECT_TRUE(u.Finish().IsEmpty());
}

TEST(RandomShapes, LinesRevealEveryBandOnceInRandomOrder) {
  // d = min(N, H) horizontal or min(N, W) vertical bands, band e spanning size * e div d to
  // size * (e + 1) div d; one whole band per step, in a shuffled order.
  struct TCase {
    int32_t Effect;
    int32_t W, H, N;
    int32_t Bands;
  };
  const TCase cases[] = {{96, 40, 30, 8, 8}, {96, 20, 6, 10, 6}, {97, 40, 30, 7, 7}, {97, 5, 9, 12, 5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect << " N " << c.N);
    const TTraceRun run = RunTrace(c.Effect, c.W, c.H, c.N);
    EXPECT_FALSE(run.Stats.Failed);
    ASSERT_EQ(run.Steps(), c.Bands);
    const bool horizontal = c.Effect == 96;
    const int32_t size = horizontal ? c.H : c.W;
    std::vector<int32_t> order;
    for (int32_t k = 0; k < c.Bands; ++k) {
      const TRect box = ChangedBox(k == 0 ? run.From : run.Frames[size_t(k) - 1], run.Frames[size_t(k)]);
      const int32_t start = horizontal ? box.Top : box.Left;
      int32_t band = -1;
      for (int32_t b = 0; b < c.Bands; ++b)
        if (size * b / c.Bands == start) band = b;
      ASSERT_GE(band, 0) << "step " << k;
      const TRect expected = horizontal
                                 ? TRect{0, size * band / c.Bands, c.W, size * (band + 1) / c.Bands}
                                 : TRect{size * band / c.Bands, 0, size * (band + 1) / c.Bands, c.H};
      EXPECT_EQ(box, expected) << "step " << k;
      EXPECT_EQ(CountNew(run.Frames[size_t(k)], run.To) - (k ? CountNew(run.Frames[size_t(k) - 1], run.To) : 0),
                int64_t(expected.Width()) * expected.Height());
      order.push_back(band);
    }
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t b = 0; b < c.Bands; ++b) EXPECT_EQ(sorted[size_t(b)], b);
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
    EXPECT_FALSE(std::is_sorted(order.rbegin(), order.rend()));
    EXPECT_EQ(run.Frames.back(), run.To);
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(RandomShapes, GridShapesTakeTheirShareOfPointsPerStep) {
  // Points (d + 1)^2 taken c = max(1, (d div 4) x 4) per step.
  struct TCase {
    int32_t Effect;
    int32_t W, H, N;
    int32_t Steps;
    bool Covers;  // rectangles tile the picture; ellipses need not
  };
  const TCase cases[] = {
      {98, 40, 30, 10, 16, true},  // d = min(10, 30 div 4) = 7: 64 points, 4 per step
      {98, 40, 30, 3, 16, true},   // d = 3: 16 points, 1 per step
      {99, 40, 30, 10, 16, false}, // d = min(10, 30 div 8) = 3: 16 points, 1 per step
      {99, 64, 64, 64, 11, false}, // d = 8: 81 points, 8 per step
      {100, 40, 30, 10, 121, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect << " N " << c.N);
    const TTraceRun run = RunTrace(c.Effect, c.W, c.H, c.N);
    EXPECT_FALSE(run.Stats.Failed);
    EXPECT_EQ(run.Steps(), c.Steps);
    if (c.Covers) {
      EXPECT_EQ(run.Frames.back(), run.To);
    }
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(RandomShapes, RectanglesRevealWholeGridCells) {
  // d = 3 on 30 x 12 (N = 3): cells of 10 x 4, one point per step; points on the last row or
  // column of the grid lie outside the picture and reveal nothing.
  const TTraceRun run = RunTrace(98, 30, 12, 3);
  ASSERT_EQ(run.Steps(), 16);
  int32_t empty = 0;
  for (int32_t k = 0; k < 16; ++k) {
    const TRect box = ChangedBox(k == 0 ? run.From : run.Frames[size_t(k) - 1], run.Frames[size_t(k)]);
    if (box.IsEmpty()) {
      ++empty;
      continue;
    }
    EXPECT_EQ(box.Width(), 10);
    EXPECT_EQ(box.Height(), 4);
    EXPECT_EQ(box.Left % 10, 0);
    EXPECT_EQ(box.Top % 4, 0);
  }
  EXPECT_EQ(empty, 7);
}

TEST(RandomShapes, EveryLargeEllipseFrameAddsOneWholeEllipseToThePreviousFrame) {
  // d = 10 on 40 x 30: each step draws the new picture through the ellipse of one of the
  // 11 x 11 grid points, (W (x - 1) div d, H (y - 1) div d) to (W (x + 1) div d, H (y + 1) div d),
  // onto what the steps before left, which begins as the old picture. Every frame is therefore
  // the previous one with exactly one unused point's ellipse of the new picture on it.
  constexpr int32_t kW = 40, kH = 30, kD = 10;
  const TTraceRun run = RunTrace(100, kW, kH, 10);
  ASSERT_EQ(run.Steps(), 121);
  std::vector<TRegion> ellipses;
  for (int32_t y = 0; y <= kD; ++y)
    for (int32_t x = 0; x <= kD; ++x)
      ellipses.push_back(TRegion::Ellipse(kW * (x - 1) / kD, kH * (y - 1) / kD, kW * (x + 1) / kD,
                                          kH * (y + 1) / kD));
  std::vector<bool> used(ellipses.size(), false);
  for (size_t k = 0; k < 121; ++k) {
    SCOPED_TRACE(::testing::Message() << "step " << k + 1);
    const TBitmap32& before = k == 0 ? run.From : run.Frames[k - 1];
    const TBitmap32& frame = run.Frames[k];
    // The drawn frame, were it the ellipse of point e.
    const auto drawnBy = [&](size_t e) {
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
          if (frame.Pixel(x, y) != (ellipses[e].Contains(x, y) ? run.To : before).Pixel(x, y)) return false;
      return true;
    };
    std::vector<size_t> matches;
    for (size_t e = 0; e < ellipses.size(); ++e)
      if (!used[e] && drawnBy(e)) matches.push_back(e);
    ASSERT_FALSE(matches.empty());
    // Points whose ellipses add nothing new are alike; any of them may be the one taken.
    used[matches.front()] = true;
  }
  EXPECT_EQ(run.Final, run.To);
}

TEST(RandomShapes, LargeEllipsesStopAtTheCubeOfTheStepCount) {
  // N = 4: the limit 4^3 = 64 ends the effect before all 121 ellipses are drawn.
  const TTraceRun run = RunTrace(100, 40, 30, 4);
  EXPECT_EQ(run.Steps(), 64);
  EXPECT_NE(run.Frames.back(), run.To);
  EXPECT_EQ(run.Final, run.To);
  // From N = 1291 the cube no longer fits in 32 bits; the limit must not wrap to a negative
  // number, which would draw nothing.
  testing::TTraceRequest request;
  request.Effect = 100;
  request.Width = 40;
  request.Height = 30;
  request.Steps = 1291;
  request.KeepFrames = false;
  EXPECT_EQ(RunTrace(request).Steps(), 121);
}

TEST(RandomShapes, TooSmallAPictureForOneCellEndsTheTransition) {
  // Random Ellipses on a picture 7 pixels high: d = min(N, 7 div 8) = 0, and every shape divides
  // by d. The division fails, the worker ends without the final copy.
  const TTraceRun run = RunTrace(99, 40, 7, 10);
  EXPECT_TRUE(run.Stats.Failed);
  EXPECT_FALSE(run.Stats.FinalCopy);
  EXPECT_EQ(run.Final, run.From);
}

}  // namespace
}  // namespace saver
