// The strip primitives and the checked arithmetic under them: pure geometry, no thread.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "trace_harness.h"
#include "transitions/strips.h"
#include "transitions/trans_math.h"

namespace saver {
namespace {

// ---- checked arithmetic ---------------------------------------------------------------------

TEST(TransMath, RoundGoesToTheEvenNeighbourOnlyOnExactHalves) {
  struct TCase {
    long double Value;
    int32_t Expected;
  };
  const TCase cases[] = {
      {2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4},  {0.5, 0},     {-0.5, 0},
      {1.5, 2},   {2.4, 2},   {2.6, 3},   {-2.6, -3},  {800.5, 800}, {0.49999999999999994, 0},
      {-0.4, 0},  {7.0, 7},   {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1},
      {2147483647.4L, 2147483647},
  };
  for (const TCase& c : cases) EXPECT_EQ(Round(c.Value), c.Expected) << double(c.Value);
}

TEST(TransMath, RoundKeepsTheExtendedBitsOfATenth) {
  // 3 x 0.1 x 15 is 4.5 in exact arithmetic. In extended precision the product lands on the tie
  // and goes to 4; a double tenth leaves it just above and it would go to 5.
  EXPECT_EQ(Round((3 * 0.1L) * 15), 4);
  EXPECT_EQ(Round(static_cast<long double>((3 * 0.1) * 15)), 5);
}

TEST(TransMath, ConversionsOutOfRangeThrow) {
  const long double bad[] = {2147483648.0L, -2147483649.0L, 1e30L, -1e30L,
                             std::numeric_limits<long double>::infinity(),
                             std::numeric_limits<long double>::quiet_NaN()};
  for (long double v : bad) {
    EXPECT_THROW(Round(v), ETransMath) << double(v);
    EXPECT_THROW(Ceil(v), ETransMath) << double(v);
    EXPECT_THROW(Floor(v), ETransMath) << double(v);
    EXPECT_THROW(Trunc(v), ETransMath) << double(v);
  }
  EXPECT_THROW(Narrow(int64_t(1) << 31), ETransMath);
  EXPECT_THROW(Narrow(-(int64_t(1) << 31) - 1), ETransMath);
  EXPECT_EQ(Narrow(-(int64_t(1) << 31)), std::numeric_limits<int32_t>::min());
}

TEST(TransMath, CeilFloorTrunc) {
  EXPECT_EQ(Ceil(0.1), 1);
  EXPECT_EQ(Ceil(-0.9), 0);
  EXPECT_EQ(Ceil(4.0), 4);
  EXPECT_EQ(Ceil(136.6), 137);
  EXPECT_EQ(Floor(-0.1), -1);
  EXPECT_EQ(Trunc(-1.9), -1);
  EXPECT_EQ(Trunc(1.9), 1);
}

TEST(TransMath, DivisionsCheckTheirDivisor) {
  EXPECT_EQ(Div(7, 2), 3);
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_EQ(Mod(std::numeric_limits<int32_t>::min(), -1), 0);
  EXPECT_THROW(Div(1, 0), ETransMath);
  EXPECT_THROW(Mod(1, 0), ETransMath);
  EXPECT_THROW(Div(std::numeric_limits<int32_t>::min(), -1), ETransMath);
  EXPECT_DOUBLE_EQ(Quot(801, 4), 200.25);
  EXPECT_THROW(Quot(1, 0), ETransMath);
  EXPECT_THROW(Quot(0, 0), ETransMath);
  EXPECT_THROW(Quot(1e308, 1e-308), ETransMath);
}

TEST(TransMath, SpeedIsClampedIntoItsRange) {
  EXPECT_EQ(ClampSpeed(-3), 1);
  EXPECT_EQ(ClampSpeed(0), 1);
  EXPECT_EQ(ClampSpeed(1), 1);
  EXPECT_EQ(ClampSpeed(7), 7);
  EXPECT_EQ(ClampSpeed(10), 10);
  EXPECT_EQ(ClampSpeed(11), 10);
}

// ---- TSlide ---------------------------------------------------------------------------------

TEST(Slide, MovesBeforeItComputesAndClipsToItsArea) {
  const TBitmap32 picture(100, 50);
  TSlide s;
  s.Init(-100, 0, 4, 25.0, 0.0, 0, 0, 100, 50, picture);
  struct TExpect {
    TRect Dst, Src;
    bool More;
  };
  // Offsets -75, -50, -25, 0: the content at p is shown at p + offset, clipped to the area.
  const TExpect steps[] = {
      {{0, 0, 25, 50}, {75, 0, 100, 50}, true},
      {{0, 0, 50, 50}, {50, 0, 100, 50}, true},
      {{0, 0, 75, 50}, {25, 0, 100, 50}, true},
      {{0, 0, 100, 50}, {0, 0, 100, 50}, false},
  };
  for (const TExpect& e : steps) {
    EXPECT_EQ(s.Step(), e.More);
    EXPECT_EQ(s.FDstRect, e.Dst);
    EXPECT_EQ(s.FSrcRect, e.Src);
  }
  // Used up: nothing changes any more.
  EXPECT_FALSE(s.Step());
  EXPECT_EQ(s.FDstRect, (TRect{0, 0, 100, 50}));
  EXPECT_EQ(s.FX, 0.0);
}

TEST(Slide, PositiveOffsetsAndBothAxes) {
  const TBitmap32 picture(100, 50);
  TSlide s;
  // An area away from the origin, moving up and left into place.
  s.Init(40, 20, 2, -20.0, -10.0, 10, 5, 90, 45, picture);
  ASSERT_TRUE(s.Step());  // offset (20, 10)
  EXPECT_EQ(s.FDstRect, (TRect{30, 15, 90, 45}));
  EXPECT_EQ(s.FSrcRect, (TRect{10, 5, 70, 35}));
  ASSERT_FALSE(s.Step());  // offset (0, 0): the whole area from the same place
  EXPECT_EQ(s.FDstRect, (TRect{10, 5, 90, 45}));
  EXPECT_EQ(s.FSrcRect, (TRect{10, 5, 90, 45}));
}

TEST(Slide, AnOffsetOfTheWholeWidthIsAnEmptyCopyThenNothing) {
  const TBitmap32 picture(100, 50);
  TSlide s;
  s.Init(-101, 0, 2, 1.0, 0.0, 10, 0, 110, 50, picture);
  // Offset -100 = -width: destination from Left to Left, still counted as visible.
  s.Step();
  EXPECT_EQ(s.FDstRect, (TRect{10, 0, 10, 50}));
  EXPECT_NE(s.FSrcRect, TRect{});
  TSlide t;
  t.Init(-102, 0, 2, 1.0, 0.0, 10, 0, 110, 50, picture);
  t.Step();  // one pixel further: nothing
  EXPECT_EQ(t.FDstRect, TRect{});
  EXPECT_EQ(t.FSrcRect, TRect{});
}

TEST(Slide, OddHalfRoundsItsLastEdgeToEven) {
  // The right half of an 801-pixel door: the offset ends at -0.5, and 800.5 rounds to 800.
  const TBitmap32 picture(801, 10);
  TSlide s;
  const int32_t n = 4;
  s.Init(400, 0, n, -801.0 / n / 2, 0.0, 400, 0, 801, 10, picture);
  while (s.Step()) {
  }
  EXPECT_DOUBLE_EQ(s.FX, -0.5);
  EXPECT_EQ(s.FDstRect, (TRect{400, 0, 800, 10}));
  EXPECT_EQ(s.FSrcRect, (TRect{401, 0, 801, 10}));
}

TEST(Slide, NoStepsNeverDraws) {
  const TBitmap32 picture(10, 10);
  TSlide s;
  s.Init(0, 0, 0, 1.0, 1.0, 0, 0, 10, 10, picture);
  EXPECT_FALSE(s.Step());
  EXPECT_EQ(s.FSrcRect, TRect{});
  EXPECT_EQ(s.FX, 0.0);
}

// ---- TFold ----------------------------------------------------------------------------------

TEST(Fold, ShowsTheStartFirstThenMoves) {
  const TBitmap32 picture(100, 50);
  TFold f;
  f.Init(0, 0, 25, 50, 4, 25.0, 0.0, picture);
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(f.Step(), k < 3);
    EXPECT_EQ(f.FSrcRect, (TRect{25 * k, 0, 25 * k + 25, 50}));
    EXPECT_EQ(f.FDstRect, f.FSrcRect);
  }
  EXPECT_FALSE(f.Step());
  EXPECT_EQ(f.FSrcRect, (TRect{75, 0, 100, 50}));
}

TEST(Fold, NegativeSizeFromTheFarEdge) {
  const TBitmap32 picture(100, 50);
  TFold f;
  f.Init(100, 0, -25, 50, 5, -25.0, 0.0, picture);
  const TRect expected[] = {{75, 0, 100, 50}, {50, 0, 75, 50}, {25, 0, 50, 50},
                            {0, 0, 25, 50},   {0, 0, 0, 50}};
  for (const TRect& r : expected) {
    f.Step();
    EXPECT_EQ(f.FSrcRect, r);
  }
}

TEST(Fold, VisibilityNeedsAnEdgeInsideEachDirection) {
  const TBitmap32 picture(100, 50);
  struct TCase {
    int32_t X, Y, SX, SY;
    TRect Expected;
  };
  const TCase cases[] = {
      // Spans the whole width with both vertical edges outside: not shown.
      {-10, 0, 120, 50, {}},
      // Entirely above the top edge: its bottom edge is at 0, inside: shown, clipped to nothing.
      {0, -20, 100, 20, {0, 0, 100, 0}},
      // Entirely above, one pixel more: hidden.
      {0, -21, 100, 20, {}},
      // Right edge above the width is clipped, left edge inside.
      {90, 10, 30, 10, {90, 10, 100, 20}},
      // Bottom part hanging below the picture.
      {0, 40, 10, 30, {0, 40, 10, 50}},
      // Left edge inside at the far edge, the band beyond: shown, inverted Left > Right is
      // impossible since one edge is inside.
      {100, 0, 10, 50, {100, 0, 100, 50}},
  };
  for (const TCase& c : cases) {
    TFold f;
    f.Init(c.X, c.Y, c.SX, c.SY, 1, 0, 0, picture);
    EXPECT_FALSE(f.Step());
    EXPECT_EQ(f.FSrcRect, c.Expected) << c.X << "," << c.Y;
  }
}

TEST(Fold, CeilSizedBandsTileThePath) {
  // Speed 800 / 3 with bands of Ceil(speed): no column is skipped.
  const TBitmap32 picture(800, 4);
  TFold f;
  const double speed = 800.0 / 3;
  f.Init(0, 0, Ceil(speed), 4, 3, speed, 0.0, picture);
  int32_t covered = 0;
  do {
    f.Step();
    EXPECT_LE(f.FSrcRect.Left, covered);
    covered = std::max(covered, f.FSrcRect.Right);
  } while (f.FStepsLeft > 0);
  EXPECT_EQ(covered, 800);
}

// ---- stepping routines ----------------------------------------------------------------------

struct TCopyRecord {
  const TBitmap32* Picture;
  TRect Src, Dst;
};

TEST(StepSlides, SlidesThenFoldsInOrderSkippingZeroRectangles) {
  const TBitmap32 newPicture(100, 50), oldPicture(100, 50);
  std::vector<TSlide> slides(3);
  slides[0].Init(0, 0, 1, 0, 0, 0, 0, 50, 50, oldPicture);
  slides[1].Init(-500, 0, 1, 0, 0, 0, 0, 50, 50, newPicture);  // off its area: skipped
  slides[2].Init(0, 0, 2, 0, 0, 50, 0, 100, 50, newPicture);
  std::vector<TFold> folds(1);
  folds[0].Init(10, 0, 5, 50, 1, 0, 0, newPicture);
  std::vector<TCopyRecord> log;
  const TStripCopy copy = [&](const TBitmap32& p, const TRect& s, const TRect& d) {
    log.push_back({&p, s, d});
  };
  EXPECT_TRUE(StepSlides(slides, folds, copy));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].Picture, &oldPicture);
  EXPECT_EQ(log[0].Dst, (TRect{0, 0, 50, 50}));
  EXPECT_EQ(log[1].Picture, &newPicture);
  EXPECT_EQ(log[1].Dst, (TRect{50, 0, 100, 50}));
  EXPECT_EQ(log[2].Dst, (TRect{10, 0, 15, 50}));
  // Second step: only slide 3 moves, but every finished strip repeats its last copy.
  log.clear();
  EXPECT_FALSE(StepSlides(slides, folds, copy));
  EXPECT_EQ(log.size(), 3u);
}

TEST(StepSlides, StepsAtMostFortySlidesAndTwoFolds) {
  const TBitmap32 picture(10, 10);
  std::vector<TSlide> slides(41);
  for (TSlide& s : slides) s.Init(0, 0, 1, 0, 0, 0, 0, 10, 10, picture);
  std::vector<TFold> folds(3);
  for (TFold& f : folds) f.Init(0, 0, 10, 10, 1, 0, 0, picture);
  int32_t copies = 0;
  StepSlides(slides, folds, [&](const TBitmap32&, const TRect&, const TRect&) { ++copies; });
  EXPECT_EQ(copies, 42);
  EXPECT_EQ(slides[40].FStepsLeft, 1);
  EXPECT_EQ(folds[2].FStepsLeft, 1);
}

TEST(StepFolds, CopiesEveryFoldEveryStepEmptyOnesIncluded) {
  const TBitmap32 picture(100, 50);
  std::vector<TFold> folds(41);
  for (TFold& f : folds) f.Init(-1000, 0, 10, 50, 2, 0, 0, picture);  // never visible
  std::vector<TCopyRecord> log;
  const TStripCopy copy = [&](const TBitmap32& p, const TRect& s, const TRect& d) {
    log.push_back({&p, s, d});
  };
  EXPECT_TRUE(StepFolds(folds, copy));
  EXPECT_EQ(log.size(), 40u);
  for (const TCopyRecord& r : log) EXPECT_EQ(r.Src, TRect{});
  EXPECT_FALSE(StepFolds(folds, copy));
  EXPECT_EQ(log.size(), 80u);
  EXPECT_EQ(folds[40].FStepsLeft, 2);
}

// ---- every effect of 1 to 70, through the engine ---------------------------------------------

bool Inside(const TRect& r, const TRect& bounds) {
  return r.Left >= bounds.Left && r.Top >= bounds.Top && r.Right <= bounds.Right &&
         r.Bottom <= bounds.Bottom && r.Left <= r.Right && r.Top <= r.Bottom;
}

std::string Show(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

// The effects whose set-up divides by zero at this size: the line effects divide by min(N, half
// the size), the downloads by min(N div 4, H div 4).
bool DividesByZero(int32_t effect, int32_t w, int32_t h, int32_t n) {
  if (effect == 43 || effect == 45) return std::min(n, w / 2) == 0;
  if (effect == 44 || effect == 46 || (effect >= 57 && effect <= 60))
    return std::min(n, h / 2) == 0;
  if (effect == 63 || effect == 64) return std::min(n / 4, h / 4) == 0;
  return false;
}

TEST(StripEffects, EveryEffectEndsOnTheNewPictureAndCopiesWithinIt) {
  struct TSize {
    int32_t W, H, N;
  };
  // Ordinary, odd, and degenerate sizes; step counts from the fastest up to more than the width.
  const TSize sizes[] = {{40, 30, 4}, {41, 31, 8}, {37, 53, 32}, {40, 30, 1}, {41, 31, 3},
                         {1, 1, 4},   {3, 7, 4},   {7, 3, 4},   {3, 7, 32},  {7, 3, 64}};
  for (const TSize& size : sizes) {
    for (int32_t effect = 1; effect <= 70; ++effect) {
      testing::TTraceRequest request;
      request.Effect = effect;
      request.Width = size.W;
      request.Height = size.H;
      request.Steps = size.N;
      request.KeepFrames = false;
      const testing::TTraceRun run = testing::RunTrace(request);
      SCOPED_TRACE(::testing::Message() << "effect " << effect << " at " << size.W << "x"
                                        << size.H << " N=" << size.N);
      // An arithmetic error ends the transition where it stands, as any failure of the thread does.
      const bool fails = DividesByZero(effect, size.W, size.H, size.N);
      EXPECT_EQ(run.Stats.Failed, fails);
      EXPECT_EQ(run.Stats.FinalCopy, !fails);
      if (fails) {
        EXPECT_EQ(run.Stats.Steps, 0);
        EXPECT_EQ(run.Final, run.From);
        continue;
      }
      EXPECT_EQ(run.Final, run.To);
      for (const TTransCopy& c : run.Copies) {
        // An empty destination draws nothing, wherever its source lies.
        if (c.Final || c.Dst.IsEmpty()) continue;
        const std::string where = ::testing::PrintToString(c.Step) + ": src " + Show(c.Src) +
                                  " dst " + Show(c.Dst);
        // Box Out's last box may reach past the picture by less than one step, and below ten
        // pixels of height a lower part of effect 20 begins one row above it: the canvas clips.
        const int32_t top = effect == 20 ? -1 : 0;
        if (effect != 69) {
          EXPECT_TRUE(Inside(c.Dst, TRect{0, top, size.W, size.H})) << where;
        }
        if (effect >= 65 && effect <= 68) {
          // The stretched line: one pixel wide or high, inside the picture.
          EXPECT_TRUE(Inside(c.Src, TRect{0, 0, size.W, size.H})) << where;
          continue;
        }
        // What the canvas keeps of a same-size copy must come from inside the picture.
        ASSERT_EQ(c.Src.Width(), c.Dst.Width()) << where;
        ASSERT_EQ(c.Src.Height(), c.Dst.Height()) << where;
        const TRect kept = IntersectRect(c.Dst, TRect{0, 0, size.W, size.H});
        const int32_t dx = c.Src.Left - c.Dst.Left, dy = c.Src.Top - c.Dst.Top;
        EXPECT_TRUE(Inside(TRect{kept.Left + dx, kept.Top + dy, kept.Right + dx, kept.Bottom + dy},
                           TRect{0, top, size.W, size.H}))
            << where;
      }
    }
  }
}

}  // namespace
}  // namespace saver
