// The transition engine: start, snapshot, dispatch, pacing, flags, final copy, failures, step
// counts and names. The races have their own file.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/pixel_memory.h"
#include "runtime/timer.h"
#include "test_engine_fixture.h"
#include "trace_harness.h"
#include "transitions/effect_table.h"
#include "transitions/families.h"

namespace saver::testing {
namespace {

TEST(StepCount, TableAndFormula) {
  struct Case {
    int32_t speed, width, expected;
  };
  const Case cases[] = {
      {1, 800, 800},   {2, 800, 600},   {4, 800, 200},   {9, 800, 8},     {10, 800, 4},
      {1, 1024, 1024}, {3, 1024, 400},  {4, 1024, 256},  {7, 1024, 32},   {10, 1024, 4},
      {4, 1920, 480},  {4, 3840, 960},  {7, 1366, 192},  {3, 1366, 452},  {1, 1023, 1020},
      // A window narrower than 4 x speed pixels has no steps.
      {10, 39, 0},     {10, 40, 4},     {1, 3, 0},
      // Speeds outside 1..10 are clamped.
      {0, 1920, 1920}, {-3, 800, 800},  {11, 1920, 192}, {INT_MAX, 1024, 4}, {INT_MIN, 100, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepCountFor(c.speed, c.width), c.expected) << "speed " << c.speed << " width " << c.width;
}

TEST(EffectTable, NamesAndFamiliesAsInTheList) {
  EXPECT_STREQ(EffectName(0), "");
  EXPECT_STREQ(EffectName(kEffectCount + 1), "");
  EXPECT_EQ(kEffects[0].Routine, nullptr);
  for (int i = 1; i <= kEffectCount; ++i) {
    EXPECT_GT(std::strlen(EffectName(i)), 0u) << i;
    EXPECT_NE(kEffects[size_t(i)].Routine, nullptr) << i;
  }
  EXPECT_STREQ(EffectName(1), "Slide From Up Left");
  EXPECT_STREQ(EffectName(20), "Sliding Columns From Up & Bottom");
  EXPECT_STREQ(EffectName(64), "Download From Up");
  EXPECT_STREQ(EffectName(82), "Propeller Counter-Clockwise");
  EXPECT_STREQ(EffectName(89), "Quarter Clock To Up Left");
  EXPECT_STREQ(EffectName(90), "Quarter Clock To Up Right");
  EXPECT_STREQ(EffectName(115), "Crossfade");
  EXPECT_STREQ(EffectName(120), "Fade Unfold From Bottom");
  // Each family's first and last effect, with the kind its routine is given.
  struct TCase {
    int32_t Effect;
    TEffectRoutine Routine;
    int32_t Kind;
  };
  const TCase cases[] = {
      {1, PlaySlide, 1},         {22, PlaySlide, 22},      {23, PlayUnfold, 1},
      {64, PlayUnfold, 42},      {65, PlayLineDrop, 1},    {68, PlayLineDrop, 4},
      {69, PlayBoxOut, 1},       {70, PlayBoxIn, 1},       {71, PlayEllipse, 1},
      {76, PlayEllipse, 6},      {77, PlayPolygon, 1},     {95, PlayPolygon, 19},
      {96, PlayRandomShapes, 1}, {100, PlayRandomShapes, 5}, {101, PlaySweepInOut, 1},
      {102, PlaySweepInOut, 2},  {103, PlayZoom, 1},       {114, PlayZoom, 12},
      {115, PlayFade, 1},        {116, PlayFade, 2},       {117, PlayFadeUnfold, 1},
      {120, PlayFadeUnfold, 4},
  };
  for (const TCase& t : cases) {
    EXPECT_EQ(kEffects[size_t(t.Effect)].Routine, t.Routine) << t.Effect;
    EXPECT_EQ(kEffects[size_t(t.Effect)].Kind, t.Kind) << t.Effect;
  }
}

TEST(EffectTable, EveryNameChoosesItsOwnEffect) {
  for (int32_t effect = 1; effect <= kEffectCount; ++effect)
    EXPECT_EQ(EffectsNamed(EffectName(effect)), std::vector<int32_t>{effect}) << EffectName(effect);
  EXPECT_EQ(EffectNumberByName("quarter clock to up right"), 90);
  EXPECT_EQ(EffectNumberByName("CROSSFADE"), 115);
}

TEST(EffectTable, ANameThatIsNoEffectsOrTwoIsRefusedSayingWhy) {
  struct TCase {
    const char* Name;
    const char* Says;
  };
  const TCase cases[] = {
      {"Cross Fade", "no effect is named \"Cross Fade\"; did you mean \"Crossfade\"?"},
      {"Zoom Inn", "did you mean \"Zoom In\"?"},
      {"Clock Counterclockwise", "did you mean \"Clock Counter-Clockwise\"?"},
      {"Sparkles", "no effect is named \"Sparkles\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      EffectNumberByName(c.Name);
      ADD_FAILURE() << "accepted";
    } catch (const TEffectNameError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
    }
  }
  // A table in which two effects share a name, as the list once had them.
  const std::array<TEffectInfo, 4> table = {{{nullptr, 0, ""},
                                             {PlayPolygon, 13, "Quarter Clock To Up Left"},
                                             {PlayPolygon, 14, "Quarter Clock To Up Left"},
                                             {PlayPolygon, 15, "Quarter Clock To Bottom Left"}}};
  EXPECT_EQ(EffectsNamed("Quarter Clock To Up Left", table), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(EffectNumberByName("Quarter Clock To Bottom Left", table), 3);
  try {
    EffectNumberByName("quarter clock to up left", table);
    ADD_FAILURE() << "a name of two effects chose one";
  } catch (const TEffectNameError& error) {
    EXPECT_STREQ(error.what(),
                 "\"quarter clock to up left\" names effects 1 and 2; give the one meant by its number");
  }
}

using Engine = EngineFixture;

TEST_F(Engine, PlainCopyForEffectZeroAndForNoSteps) {
  struct Case {
    const char* name;
    int32_t effect, steps;
  };
  for (const Case c : {Case{"effect 0", 0, 64}, Case{"no steps", 5, 0}, Case{"negative steps", 77, -4}}) {
    SCOPED_TRACE(c.name);
    // A canvas larger than the picture: only the picture's rectangle is written.
    surface.SetSize(kW + 10, kH + 5);
    surface.Canvas().Clear(kWhite32);
    bool completed = false;
    Start(c.effect, c.steps, 9, [&] { completed = true; });
    EXPECT_FALSE(engine->TransRunning);
    EXPECT_EQ(engine->TransThread.load(), nullptr);
    EXPECT_EQ(engine->TransStepCount, c.steps);
    for (int32_t y = 0; y < kH + 5; ++y)
      for (int32_t x = 0; x < kW + 10; ++x)
        ASSERT_EQ(surface.Canvas().Pixel(x, y), x < kW && y < kH ? newPicture.Pixel(x, y) : kWhite32)
            << x << "," << y;
    loop.ProcessMessages();
    EXPECT_FALSE(completed);
  }
}

TEST_F(Engine, PlaysTheFamilyFromTheSnapshotAndEndsWithTheWholePicture) {
  std::vector<TBitmap32> frames;
  engine->Observers.OnStepDone = [&](int32_t) { frames.push_back(surface.Canvas()); };
  bool runningInCallback = true;
  TTransThread* threadInCallback = reinterpret_cast<TTransThread*>(1);
  Start(3, 4, 0, [&] {
    runningInCallback = engine->TransRunning;
    threadInCallback = engine->TransThread.load();
  });
  ASSERT_NE(engine->TransThread.load(), nullptr);
  EXPECT_TRUE(engine->TransRunning);
  EXPECT_EQ(engine->TransStepCount, 4);
  // The engine has its own copy: the caller may change the picture at once.
  newPicture.Clear(kBlack32);
  const TBitmap32 expectedNew = TestPicture(kW, kH, 1);
  RunToEnd();

  EXPECT_FALSE(engine->TransRunning);
  EXPECT_FALSE(runningInCallback);
  EXPECT_EQ(threadInCallback, nullptr);
  EXPECT_EQ(stats.Steps, 4);
  EXPECT_EQ(stats.Effect, 3);
  EXPECT_TRUE(stats.FinalCopy);
  ASSERT_EQ(frames.size(), 4u);
  // After step k the first k quarters show the new picture, the rest the old one.
  for (int32_t k = 1; k <= 4; ++k)
    for (int32_t x = 0; x < kW; ++x) {
      const bool revealed = x < kW * k / 4;
      ASSERT_EQ(frames[k - 1].Pixel(x, 7), (revealed ? expectedNew : oldPicture).Pixel(x, 7))
          << "step " << k << " x " << x;
    }
  EXPECT_EQ(surface.Canvas(), expectedNew);
}

TEST_F(Engine, SnapshotIsTakenAtTheNewPicturesSizeFromTheTopLeft) {
  surface.SetSize(kW / 2, kH * 2);
  const TBitmap32 shown = TestPicture(kW / 2, kH * 2, 0);
  surface.Canvas() = shown;
  TBitmap32 seenOld;
  engine->Observers.FamilyOverride = [&](TTransThread& t) { seenOld = t.FOldPicture; };
  Start(1, 4);
  RunToEnd();
  ASSERT_EQ(seenOld.Width(), kW);
  ASSERT_EQ(seenOld.Height(), kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      ASSERT_EQ(seenOld.Pixel(x, y), x < kW / 2 ? shown.Pixel(x, y) : 0u) << x << "," << y;
}

TEST_F(Engine, OutOfRangeEffectsPlayARandomEffect) {
  std::vector<int32_t> played;
  for (int32_t effect : {-5, 121, INT_MIN, INT_MAX, -1}) {
    engine->Observers.FamilyOverride = [&](TTransThread& t) { played.push_back(t.FEffect); };
    Start(effect, 4);
    RunToEnd();
    EXPECT_EQ(stats.Effect, played.back());
  }
  for (int32_t e : played) EXPECT_TRUE(e >= 1 && e <= 120) << e;
  // In range, the number is kept.
  Start(120, 4);
  RunToEnd();
  EXPECT_EQ(played.back(), 120);
}

TEST_F(Engine, TheWorkersGeneratorIsSeededFromTheSharedOneAfterTheClockReseed) {
  auto firstDraws = [&](uint64_t clockStart) {
    clock.AdvanceTo(clockStart);
    std::vector<int32_t> draws;
    engine->Observers.FamilyOverride = [&](TTransThread& t) {
      for (int i = 0; i < 4; ++i) draws.push_back(t.FRandom.Next(1000000));
    };
    random.SetSeed(12345);
    Start(1, 4);
    // The shared generator was reseeded from the clock and drew the worker's seed once.
    EXPECT_EQ(random.Seed(), uint32_t(clockStart) * 134775813u + 1u);
    RunToEnd();
    return draws;
  };
  const auto a = firstDraws(5000);
  const auto b = firstDraws(6000);
  EXPECT_NE(a, b);
  // The same clock gives the same transition, whatever the shared generator held before.
  THeadlessRuntime runtime2{5000};
  TRandom random2{999};
  TTransEngine engine2(runtime2.Loop, runtime2.Clock, &random2);
  std::vector<int32_t> c;
  engine2.Observers.FamilyOverride = [&](TTransThread& t) {
    for (int i = 0; i < 4; ++i) c.push_back(t.FRandom.Next(1000000));
  };
  engine2.Start(surface, newPicture, 1, 0, 4);
  engine2.WaitForEnd();
  EXPECT_EQ(a, c);
}

TEST_F(Engine, AnExceptionEndsTheDrawingWithoutTheFinalCopy) {
  struct Case {
    const char* name;
    int32_t throwAtStep;  // 0: before the first step
  };
  for (const Case c : {Case{"during set-up", 0}, Case{"in step 2", 2}}) {
    SCOPED_TRACE(c.name);
    surface.Canvas() = oldPicture;
    engine->Observers.FamilyOverride = [&](TTransThread& t) {
      if (c.throwAtStep == 0) throw std::runtime_error("set-up failed");
      for (int32_t k = 1;; ++k) {
        t.BeginStep();
        if (k == c.throwAtStep) throw std::range_error("division by zero");
        t.FSrcRect = t.FDstRect = TRect{0, 0, 10, kH};
        t.CopyFromNew();
        t.WaitNextStep();
      }
    };
    bool completed = false;
    Start(7, 8, 0, [&] { completed = true; });
    RunToEnd();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(engine->TransRunning);
    EXPECT_TRUE(stats.Failed);
    EXPECT_FALSE(stats.FinalCopy);
    // The canvas keeps what the steps drew: the first band new, the rest old.
    EXPECT_EQ(surface.Canvas().Pixel(5, 5), (c.throwAtStep ? newPicture : oldPicture).Pixel(5, 5));
    EXPECT_EQ(surface.Canvas().Pixel(20, 5), oldPicture.Pixel(20, 5));
  }
}

TEST_F(Engine, PacingStartsAStepFrameDelayAfterThePreviousOneWithoutCatchingUp) {
  std::vector<uint64_t> starts;
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    for (int32_t k = 1; k <= 5; ++k) {
      t.BeginStep();
      starts.push_back(clock.NowMs());
      if (k == 2) clock.Sleep(20);  // a slow step
      if (k == 5 || t.ShouldStop()) break;
      t.WaitNextStep();
    }
  };
  Start(1, 5, 9);
  RunToEnd();
  ASSERT_EQ(starts.size(), 5u);
  // A slow step delays the next one (after one more poll), later steps keep their pace.
  EXPECT_EQ(starts[1] - starts[0], 9u);
  EXPECT_EQ(starts[2] - starts[1], 21u);
  EXPECT_EQ(starts[3] - starts[2], 9u);
  EXPECT_EQ(starts[4] - starts[3], 9u);
}

TEST_F(Engine, FrameDelayZeroOrLessNeverSleeps) {
  for (int32_t delay : {0, -1, INT_MIN}) {
    const uint64_t before = clock.NowMs();
    Start(1, 50, delay);
    RunToEnd();
    EXPECT_EQ(stats.Steps, 50);
    EXPECT_EQ(clock.NowMs(), before) << delay;
  }
}

TEST_F(Engine, SkipDuringTheFirstStepShowsTheWholePictureAtOnce) {
  engine->Observers.OnCopy = [&](const TTransCopy& copy) {
    if (copy.Step == 1) engine->TransSkip = true;  // Next pressed while step 1 is drawn
  };
  const uint64_t before = clock.NowMs();
  Start(1, 1024, 9);
  RunToEnd();
  EXPECT_EQ(stats.Steps, 1);
  EXPECT_TRUE(stats.FinalCopy);
  EXPECT_EQ(surface.Canvas(), newPicture);
  EXPECT_LE(clock.NowMs() - before, 1u);
}

TEST_F(Engine, SkipWhileWaitingEndsTheWaitWithinAPoll) {
  std::vector<uint64_t> seenAt;
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    t.BeginStep();
    t.WaitNextStep();
    seenAt.push_back(clock.NowMs());
  };
  // The skip arrives 3 ms into a 500 ms wait, through a timer of the main loop.
  TTimer timer(loop, 3);
  timer.OnTimer = [&] {
    engine->TransSkip = true;
    timer.SetEnabled(false);
  };
  const uint64_t before = clock.NowMs();
  timer.SetEnabled(true);
  Start(1, 8, 500);
  RunToEnd();
  ASSERT_EQ(seenAt.size(), 1u);
  EXPECT_EQ(seenAt[0] - before, 3u);
}

TEST_F(Engine, FinishingFreezesTheFrameWithoutFinalCopy) {
  std::vector<TBitmap32> frames;
  engine->Observers.OnStepDone = [&](int32_t step) {
    frames.push_back(surface.Canvas());
    if (step == 2) {
      // What the saver's finish does while a transition runs.
      engine->TransAbort = true;
      engine->TransNoFinalCopy = true;
    }
  };
  bool abortSeenInCallback = false;
  Start(1, 8, 9, [&] { abortSeenInCallback = engine->TransAbort; });
  RunToEnd();
  EXPECT_EQ(stats.Steps, 3);  // the step in progress when the flag was seen completes
  EXPECT_FALSE(stats.FinalCopy);
  EXPECT_TRUE(abortSeenInCallback);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(surface.Canvas(), frames.back());
  EXPECT_NE(surface.Canvas(), newPicture);
}

TEST_F(Engine, ANewStartBeginsCleanAfterAStopWithoutFinalCopy) {
  // Stopped without its final copy, as a close during a transition does.
  engine->Observers.OnStepDone = [&](int32_t step) {
    if (step == 1) {
      engine->TransNoFinalCopy = true;
      engine->TransAbort = true;
    }
  };
  Start(1, 8, 9);
  RunToEnd();
  ASSERT_FALSE(stats.FinalCopy);
  ASSERT_TRUE(engine->TransNoFinalCopy);

  // The next picture plays to its end and is shown whole: nothing of the stopped run carries over.
  engine->Observers.OnStepDone = nullptr;
  stats = TTransStats{};
  Start(1, 8, 9);
  EXPECT_FALSE(engine->TransNoFinalCopy);
  EXPECT_FALSE(engine->TransAbort);
  RunToEnd();
  EXPECT_EQ(stats.Steps, 8);
  EXPECT_TRUE(stats.FinalCopy);
  EXPECT_EQ(surface.Canvas(), newPicture);
}

TEST_F(Engine, EmptyCopiesAreTracedButNotHandedOver) {
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    t.BeginStep();
    const TRect copies[] = {{0, 0, 10, 10}, {5, 5, 5, 20}, {0, 0, 0, 0}, {3, 3, 1, 9}, {10, 0, 20, 10}};
    for (const TRect& r : copies) {
      t.FSrcRect = t.FDstRect = r;
      t.CopyFromOld();
    }
  };
  Start(1, 4);
  RunToEnd();
  EXPECT_EQ(stats.Copies, 5);
  EXPECT_EQ(surface.Presents, 3);  // two copies and the final one

  std::vector<std::string> lines;
  engine->Observers.OnCopy = [&](const TTransCopy& copy) { lines.push_back(TraceJson(copy)); };
  surface.Presents = 0;
  Start(1, 4);
  RunToEnd();
  const std::vector<std::string> expected = {
      R"({"step": 1, "op": "old", "src": [0, 0, 10, 10], "dst": [0, 0, 10, 10]})",
      R"({"step": 1, "op": "old", "src": [5, 5, 5, 20], "dst": [5, 5, 5, 20]})",
      R"({"step": 1, "op": "old", "src": [0, 0, 0, 0], "dst": [0, 0, 0, 0]})",
      R"({"step": 1, "op": "old", "src": [3, 3, 1, 9], "dst": [3, 3, 1, 9]})",
      R"({"step": 1, "op": "old", "src": [10, 0, 20, 10], "dst": [10, 0, 20, 10]})",
      R"({"step": "final", "op": "new", "src": [0, 0, 40, 30], "dst": [0, 0, 40, 30]})",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(Engine, CopiesStretchAndClipOnTheCanvas) {
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    t.BeginStep();
    // One column of the new picture stretched over the right half, running past the canvas.
    t.FSrcRect = TRect{7, 0, 8, kH};
    t.FDstRect = TRect{kW / 2, 0, kW + 15, kH};
    t.CopyFromNew();
  };
  std::vector<TBitmap32> frames;
  engine->Observers.OnStepDone = [&](int32_t) { frames.push_back(surface.Canvas()); };
  Start(1, 4);
  RunToEnd();
  ASSERT_EQ(frames.size(), 1u);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      ASSERT_EQ(frames[0].Pixel(x, y), x < kW / 2 ? oldPicture.Pixel(x, y) : newPicture.Pixel(7, y));
}

TEST_F(Engine, BitmapsAreFreedWhenTheThreadEnds) {
  TTransThread* thread = nullptr;
  size_t sizesAtEnd = 1;
  engine->Observers.FamilyOverride = [&](TTransThread& t) { thread = &t; };
  Start(1, 4, 0, [&] {
    // The completion runs before the object is released: its bitmaps are already gone.
    sizesAtEnd = size_t(thread->FNewPicture.Width()) + size_t(thread->FOldPicture.Width()) +
                 size_t(thread->FWorkPicture.Width());
  });
  RunToEnd();
  EXPECT_EQ(sizesAtEnd, 0u);
}

// The harness the family tests use, on the real engine.
TEST(TraceHarness, EffectZeroTracesOnlyTheFinalCopy) {
  const TTraceRun run = RunTrace(0, 12, 9, 4);
  ASSERT_EQ(run.Copies.size(), 1u);
  EXPECT_TRUE(run.Copies[0].Final);
  EXPECT_EQ(run.Copies[0].Dst, (TRect{0, 0, 12, 9}));
  EXPECT_EQ(run.Steps(), 0);
  EXPECT_TRUE(run.Frames.empty());
  EXPECT_EQ(run.Final, run.To);
}

TEST(TraceHarness, TestPicturesDifferEverywhereAndAreUniqueWithin) {
  const TBitmap32 a = TestPicture(256, 256, 0), b = TestPicture(256, 256, 1);
  std::vector<bool> seenA(1 << 16), seenB(1 << 16);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      ASSERT_NE(a.Pixel(x, y), b.Pixel(x, y));
      const uint32_t ka = (a.Pixel(x, y) >> 8) & 0xFFFF, kb = (b.Pixel(x, y) >> 8) & 0xFFFF;
      ASSERT_FALSE(seenA[ka]);
      ASSERT_FALSE(seenB[kb]);
      seenA[ka] = seenB[kb] = true;
    }
}

// Every effect, at sizes where most of the geometry degenerates, ends (instead of hanging or
// trapping), and when it reports no error the whole new picture is on the canvas.
TEST(EveryEffect, EndsAtTinySizes) {
  struct Size {
    int32_t W, H;
  };
  for (const Size size : {Size{1, 1}, Size{3, 7}, Size{7, 3}})
    for (int32_t steps : {1, 4})
      for (int32_t effect = 0; effect <= kEffectCount; ++effect) {
        SCOPED_TRACE("effect " + std::to_string(effect) + " at " + std::to_string(size.W) + "x" +
                     std::to_string(size.H) + ", " + std::to_string(steps) + " steps");
              TTraceRequest request;
        request.Effect = effect;
        request.Width = size.W;
        request.Height = size.H;
        request.Steps = steps;
        request.KeepFrames = false;
        const TTraceRun run = RunTrace(request);
        EXPECT_EQ(run.FinalCopy() != nullptr, run.Stats.FinalCopy);
        if (!run.Stats.Failed) {
          EXPECT_EQ(run.Final, run.To);
        }
      }
}

// A show makes the same frame-sized bitmaps for every item; with freed blocks kept for reuse, as
// the player keeps them, no transition after the first of a run takes fresh memory from the
// system (whose pages cost faults and zeroing on first touch).
TEST(EveryEffect, TakesNoFreshFrameMemoryAfterTheFirstTransition) {
  constexpr int32_t kW = 96, kH = 64;  // 24 KB a frame: above the cache's threshold here
  TPixelBlockCache cache(HeapPixelMemory(), 4096, kPlayerCachedBlocks, kPlayerCachedBytes);
  SetPixelMemory(&cache);
  struct TRestore {
    ~TRestore() { SetPixelMemory(nullptr); }
  } restore;
  THeadlessRuntime runtime{1000};
  TRandom random{3};
  THeadlessSurface surface;
  surface.SetSize(kW, kH);
  const TBitmap32 from = TestPicture(kW, kH, 0), to = TestPicture(kW, kH, 1);
  TTransEngine engine(runtime.Loop, runtime.Clock, &random);
  for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
    SCOPED_TRACE("effect " + std::to_string(effect));
    uint64_t fresh = 0;
    for (int run = 0; run < 2; ++run) {
      surface.Canvas() = from;
      // The slideshow hands its new frame over.
      TBitmap32 next = to;
      fresh = cache.FreshBlocks();
      engine.Start(surface, std::move(next), effect, 0, 6);
      engine.WaitForEnd();
    }
    EXPECT_EQ(cache.FreshBlocks(), fresh) << "the second run took fresh memory";
  }
}

}  // namespace
}  // namespace saver::testing
