// Ellipse effects 71-76: which pixels of the new picture each step shows, and when the loop ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "draw/region.h"
#include "region_checks.h"
#include "trace_harness.h"
#include "transitions/trans_trace.h"

namespace saver {
namespace {

using testing::ChangesWithin;
using testing::RunTrace;
using testing::TTraceRun;

using testing::Clipped;
using testing::NewPixels;

// Plays an effect on large pictures, handing each step's canvas to `inspect` instead of keeping
// hundreds of full frames.
TTransStats PlayInspecting(int32_t effect, int32_t w, int32_t h, int32_t n, TBitmap32& to,
                           const std::function<void(int32_t, const TBitmap32&)>& inspect) {
  const TBitmap32 from = TestPicture(w, h, 0);
  to = TestPicture(w, h, 1);
  TTransTraceRequest request;
  request.Effect = effect;
  request.Width = w;
  request.Height = h;
  request.Steps = n;
  request.From = &from;
  request.To = &to;
  TTransTraceObserver observer;
  observer.OnFrame = inspect;
  return testing::PlayObserved(request, observer).Stats;
}

// Every effect of the family: the step count of its rule, one copy of the work picture per step
// (of the part that changed), the old picture on the first step where the table draws nothing, and the
// whole new picture at the end.
TEST(Ellipse, StepCountsCopiesAndEndForEveryKind) {
  constexpr int32_t kW = 40, kH = 30;
  struct TCase {
    int32_t Effect;
    int32_t N;
    int32_t Steps;  // floor(N / 1.5) + 2 for Out and In, floor(1.5 N) + 2 for the others
    bool FirstStepEmpty;
  };
  const TCase cases[] = {
      {71, 10, 8, true},   {72, 10, 8, false},  {73, 10, 17, true}, {74, 10, 17, true},
      {75, 10, 17, true},  {76, 10, 17, true},  {71, 3, 4, true},   {73, 1, 3, true},
      {72, 1, 2, false},   {76, 7, 12, true},
  };
  const TRect all{0, 0, kW, kH};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect << " N " << c.N);
    const TTraceRun run = RunTrace(c.Effect, kW, kH, c.N);
    EXPECT_FALSE(run.Stats.Failed);
    ASSERT_EQ(run.Steps(), c.Steps);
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
    if (c.FirstStepEmpty) {
      EXPECT_EQ(run.Frames.front(), run.From);
    }
    EXPECT_TRUE(run.Stats.FinalCopy);
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(Ellipse, OutWithFourStepsGrowsByAQuarterAndCoversTheScreenOnItsLastStep) {
  // 40 x 30, N = 4: sx = 10, sy = ceil(7.5) = 8, centre (20, 15); i > 2.67 ends it after step 3.
  const TTraceRun run = RunTrace(71, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 4);
  EXPECT_TRUE(NewPixels(run.Frames[0], run.To).IsEmpty());
  const TRegion half1 = Clipped(TRegion::RoundRect(10, 7, 30, 23, 40, 30), 40, 30);
  const TRegion half2 = Clipped(TRegion::RoundRect(0, -1, 40, 31, 40, 30), 40, 30);
  EXPECT_EQ(NewPixels(run.Frames[1], run.To), half1);
  EXPECT_EQ(NewPixels(run.Frames[2], run.To),
            TRegion::Combine(half1, half2, TCombineMode::Or));
  EXPECT_EQ(run.Frames[3], run.To);
}

TEST(Ellipse, InWithFourStepsClosesFromTheEdgesUntilKIsZero) {
  // k = Round(N / 1.5 - i) runs 3, 2, 1, 0. Each step adds the screen outside a centred rounded
  // rectangle of half-size k * (10, 8).
  const TTraceRun run = RunTrace(72, 40, 30, 4);
  ASSERT_EQ(run.Steps(), 4);
  const TRegion screen = TRegion::Rectangle(0, 0, 40, 30);
  TRegion expected;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t k = 3 - i;
    const TRegion hole = TRegion::RoundRect(20 - 10 * k, 15 - 8 * k, 20 + 10 * k, 15 + 8 * k, 40, 30);
    expected = TRegion::Combine(expected, TRegion::Combine(screen, hole, TCombineMode::Diff),
                                TCombineMode::Or);
    EXPECT_EQ(NewPixels(run.Frames[size_t(i)], run.To), expected) << "step " << i;
  }
  // k = 0 leaves the single pixel that a rounded rectangle of no size still holds (the pixel
  // rules make it the one up-left of the centre); the final copy fills it.
  EXPECT_EQ(TRegion::Combine(screen, NewPixels(run.Frames[3], run.To), TCombineMode::Diff),
            TRegion::Rectangle(19, 14, 20, 15));
  EXPECT_EQ(run.Final, run.To);
}

TEST(Ellipse, FromUpSecondPhaseCornersOn1024x768) {
  // N = 256: H' = 769, sy' = 4, so the first phase lasts while 4i <= 769, to step 192. Step 193
  // starts the second phase with eh2' = 769 - ceil((193 - 230.4) * 769 / 256 * 2) = 993 and
  // ew2 = 1323, limited to 1024: corners larger than the screen, which shrink below it from step
  // 231 (ew2 = 1019, eh2' = 765).
  TBitmap32 to;
  std::map<int32_t, TBitmap32> frames;
  const TTransStats stats = PlayInspecting(75, 1024, 768, 256, to, [&](int32_t step,
                                                                       const TBitmap32& canvas) {
    const int32_t i = step - 1;
    if (i == 192 || i == 193 || i == 230 || i == 231) frames[i] = canvas;
  });
  EXPECT_FALSE(stats.Failed);
  EXPECT_EQ(stats.Steps, 384 + 2);
  ASSERT_EQ(frames.size(), 4u);
  const auto grown = [&](int32_t before, const TRegion& shape) {
    return TRegion::Combine(NewPixels(frames[before], to), Clipped(shape, 1024, 768),
                            TCombineMode::Or);
  };
  const TRegion step192 = Clipped(TRegion::RoundRect(0, -768, 1025, 768, 1024, 769), 1024, 768);
  EXPECT_EQ(TRegion::Combine(step192, NewPixels(frames[192], to), TCombineMode::Diff),
            TRegion());
  EXPECT_EQ(NewPixels(frames[193], to), grown(192, TRegion::RoundRect(0, -769, 1025, 769, 1024, 993)));
  EXPECT_EQ(NewPixels(frames[231], to), grown(230, TRegion::RoundRect(0, -769, 1025, 769, 1019, 765)));
  // Between the phases only the tip of the half ellipse changes; the shrinking corners then
  // widen the revealed part along the screen's sides.
  EXPECT_LT(NewPixels(frames[230], to).PixelCount() - NewPixels(frames[192], to).PixelCount(), 1024);
  EXPECT_GT(NewPixels(frames[231], to).PixelCount(), NewPixels(frames[230], to).PixelCount());
}

TEST(Ellipse, FromBottomSwitchesPhaseByItsOwnVerticalGrowth) {
  // 1280 x 1024, N = 320: sy = 4, so the half ellipse reaches the top at step 256 and stays
  // (corners larger than the screen) until the second phase's corners shrink after step 288.
  TBitmap32 to;
  int64_t before = -1, at256 = -1, at288 = -1, at289 = -1;
  PlayInspecting(76, 1280, 1024, 320, to, [&](int32_t step, const TBitmap32& canvas) {
    const int32_t i = step - 1;
    if (i == 255) before = NewPixels(canvas, to).PixelCount();
    if (i == 256) at256 = NewPixels(canvas, to).PixelCount();
    if (i == 288) at288 = NewPixels(canvas, to).PixelCount();
    if (i == 289) at289 = NewPixels(canvas, to).PixelCount();
  });
  EXPECT_LT(before, at256);
  EXPECT_EQ(at256, at288);
  EXPECT_LT(at288, at289);
}

}  // namespace
}  // namespace saver
