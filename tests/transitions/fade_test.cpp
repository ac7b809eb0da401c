// Fade effects 115-120: frame counts and alphas of the whole-picture fades, and the soft band of
// the fade unfolds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/blend.h"
#include "test_engine_fixture.h"
#include "trace_harness.h"
#include "transitions/fade.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::TTraceRequest;
using testing::TTraceRun;
using FadeOnCanvas = testing::EngineFixture;

// `over` drawn in blend mode with master alpha m onto `under`, by the drawing library itself.
TBitmap32 Blended(const TBitmap32& under, const TBitmap32& over, uint8_t m) {
  TBitmap32 out = under;
  TBitmap32 src = over;
  src.ResetAlpha(255);
  src.DrawMode = TDrawMode::dmBlend;
  src.MasterAlpha = m;
  out.Draw(0, 0, src);
  return out;
}

TEST(Fade, CrossfadeFrameCountsFollowTheAlphaIncrement) {
  // d = 765 div N (at least 1); frames at V = d, 2d, ... below 255: floor(254 / d) of them.
  struct TCase {
    int32_t N;
    int32_t Frames;
  };
  const TCase cases[] = {{4, 1}, {320, 127}, {800, 254}, {765, 254}, {3, 0}, {1, 0}, {100, 36}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N " << c.N);
    const TTraceRun run = RunTrace(115, 9, 7, c.N);
    EXPECT_FALSE(run.Stats.Failed);
    EXPECT_EQ(run.Steps(), c.Frames);
    for (const auto& copies : run.StepCopies) {
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(copies[0].Op, TTransCopyOp::Work);
      EXPECT_EQ(copies[0].Dst, (TRect{0, 0, 9, 7}));
    }
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(Fade, CrossfadeFramesBlendTheNewPictureOverTheOld) {
  // N = 4: one frame at alpha 191. N = 320: alphas 2, 4, ..., 254. Odd widths exercise the
  // pixels after the last group of four.
  const TTraceRun quick = RunTrace(115, 13, 5, 4);
  ASSERT_EQ(quick.Steps(), 1);
  EXPECT_EQ(quick.Frames[0], Blended(quick.From, quick.To, 191));
  const TTraceRun slow = RunTrace(115, 13, 5, 320);
  ASSERT_EQ(slow.Steps(), 127);
  for (int32_t k : {0, 1, 63, 126})
    EXPECT_EQ(slow.Frames[size_t(k)], Blended(slow.From, slow.To, uint8_t(2 * (k + 1)))) << k;
}

TEST(Fade, FadeToBlackFadesOutThroughBlackAndIn) {
  // d = 1 (N = 800): 126 frames of the old picture at 253 down to 3 over black, the frame at
  // V = 127 black, then the new picture at 2 up to 254.
  const TTraceRun run = RunTrace(116, 11, 6, 800);
  ASSERT_EQ(run.Steps(), 254);
  const TBitmap32 black(11, 6);
  for (int32_t v : {1, 2, 63, 126, 127, 128, 200, 254}) {
    SCOPED_TRACE(::testing::Message() << "V " << v);
    const TBitmap32& frame = run.Frames[size_t(v) - 1];
    if (v < 127)
      EXPECT_EQ(frame, Blended(black, run.From, uint8_t(255 - 2 * v)));
    else if (v == 127)
      EXPECT_EQ(frame, black);
    else
      EXPECT_EQ(frame, Blended(black, run.To, uint8_t(2 * v - 254)));
  }
  EXPECT_EQ(run.Final, run.To);
}

TEST(Fade, FadeToBlackMakesItsPicturesOpaqueFirst) {
  // Pictures with transparent pixels still fade as opaque ones: both are set to alpha 255.
  TBitmap32 from = TestPicture(6, 4, 0), to = TestPicture(6, 4, 1);
  from.SetPixel(2, 1, from.Pixel(2, 1) & 0x00FFFFFFu);
  to.SetPixel(3, 2, to.Pixel(3, 2) & 0x00FFFFFFu);
  TTraceRequest request;
  request.Effect = 116;
  request.Width = 6;
  request.Height = 4;
  request.Steps = 8;  // d = 95: V = 95 (old at 65), 190 (new at 126)
  request.From = &from;
  request.To = &to;
  const TTraceRun run = RunTrace(request);
  ASSERT_EQ(run.Steps(), 2);
  const TBitmap32 black(6, 4);
  EXPECT_EQ(run.Frames[0], Blended(black, from, 65));
  EXPECT_EQ(run.Frames[1], Blended(black, to, 126));
}

TEST_F(FadeOnCanvas, FramesOnACanvasOfAnotherSizeAreWhatACopyOfTheWholeFrameLeaves) {
  // The fades mix each frame straight onto the canvas. Where the canvas and the pictures differ
  // in size the frame must still be what copying a picture-sized frame would leave: the part
  // they share mixed (with the snapshot, taken at the pictures' size), the rest as it was.
  struct TCase {
    int32_t Effect;
    int32_t Steps;
    int32_t CanvasW, CanvasH;
  };
  // Crossfade, N = 4: one frame at 191. Fade to black, N = 8: V = 95 (the old picture at 65)
  // and 190 (the new one at 126); N = 6: V = 127 (black) and 254 (the new picture at 254).
  const TCase cases[] = {{115, 4, kW / 2, kH * 2}, {115, 4, kW * 2, kH / 2}, {116, 8, kW / 2, kH * 2},
                         {116, 6, kW * 2, kH / 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect << " canvas " << c.CanvasW << " x " << c.CanvasH);
    surface.SetSize(c.CanvasW, c.CanvasH);
    const TBitmap32 shown = TestPicture(c.CanvasW, c.CanvasH, 0);
    surface.Canvas() = shown;
    std::vector<TBitmap32> frames;
    engine->Observers.FamilyOverride = nullptr;
    engine->Observers.OnStepDone = [&](int32_t) { frames.push_back(surface.Canvas()); };
    Start(c.Effect, c.Steps);
    RunToEnd();
    ASSERT_FALSE(stats.Failed);
    const int32_t d = 765 / c.Steps;
    ASSERT_EQ(frames.size(), size_t(254 / d));
    for (size_t k = 0; k < frames.size(); ++k) {
      const int32_t v = d * int32_t(k + 1);
      const TBitmap32& frame = frames[k];
      ASSERT_EQ(frame.Width(), c.CanvasW);
      ASSERT_EQ(frame.Height(), c.CanvasH);
      for (int32_t y = 0; y < c.CanvasH; ++y)
        for (int32_t x = 0; x < c.CanvasW; ++x) {
          TColor32 expected = shown.Pixel(x, y);
          if (x < kW && y < kH) {
            const TColor32 to = newPicture.Pixel(x, y) | 0xFF000000u;
            const TColor32 from = shown.Pixel(x, y) | 0xFF000000u;
            if (c.Effect == 115)
              expected = BlendPixel(to, shown.Pixel(x, y), uint8_t(v));
            else if (v < 127)
              expected = BlendPixel(from, 0, uint8_t(255 - 2 * v));
            else if (v == 127)
              expected = 0;
            else
              expected = BlendPixel(to, 0, uint8_t(2 * v - 254));
          }
          ASSERT_EQ(frame.Pixel(x, y), expected) << "frame " << k << " at " << x << ", " << y;
        }
    }
  }
}

TEST_F(FadeOnCanvas, AComposedFrameIsNeverStretched) {
  // A frame composed on the canvas replaces a plain copy of the same rectangle; asked for a
  // stretched one, the transition fails before drawing anything.
  bool composed = false;
  engine->Observers.FamilyOverride = [&](TTransThread& t) {
    t.BeginStep();
    t.FSrcRect = TRect{0, 0, kW, kH};
    t.FDstRect = TRect{0, 0, kW / 2, kH};
    t.ComposeOnCanvas([&](TBitmap32&, const TRect&) { composed = true; });
  };
  Start(115, 4);
  RunToEnd();
  EXPECT_TRUE(stats.Failed);
  EXPECT_FALSE(composed);
  EXPECT_EQ(surface.Canvas(), oldPicture);
}

// The band's ramp of a TFoldFade of the given kind over a strip `length` deep, at position i.
uint8_t Ramp(int32_t kind, int32_t i, int32_t length) {
  const int32_t k = (kind == 1 || kind == 3) ? length - 1 - i : i;
  return uint8_t(std::ceil(double(k) * 255 / (length - 1)));
}

TEST(Fade, FoldFadeRampsTheStripTowardsTheRevealedSide) {
  const TBitmap32 picture = TestPicture(20, 10, 1);
  for (int32_t kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(::testing::Message() << "kind " << kind);
    const bool alongX = kind <= 2;
    TFoldFade band;
    band.Init(2, 1, alongX ? 5 : 20, alongX ? 10 : 5, 3, 1.5, 0.5, picture, picture, kind);
    EXPECT_TRUE(band.Step());
    EXPECT_EQ(band.FSrcRect, (alongX ? TRect{2, 1, 7, 10} : TRect{2, 1, 20, 6}));
    EXPECT_EQ(band.FDstRect, band.FSrcRect);
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t i = 0; i < 5; ++i) {
        const TColor32 p = alongX ? band.FStrip.Pixel(i, j) : band.FStrip.Pixel(j, i);
        EXPECT_EQ(AlphaComponent(p), Ramp(kind, i, 5)) << i;
        EXPECT_EQ(p & 0xFFFFFFu, (alongX ? picture.Pixel(2 + i, 1 + j) : picture.Pixel(2 + j, 1 + i)) & 0xFFFFFFu);
      }
    // The second step rounds 3.5 to 4 and 1.5 to 2 (ties to even).
    EXPECT_TRUE(band.Step());
    EXPECT_EQ(band.FSrcRect, (alongX ? TRect{4, 2, 8, 10} : TRect{4, 2, 20, 6}));
    EXPECT_FALSE(band.Step());
    EXPECT_FALSE(band.Step());
  }
  // A band entirely outside the picture is not shown.
  TFoldFade away;
  away.Init(-30, 0, 5, 10, 1, 0, 0, picture, picture, 1);
  EXPECT_FALSE(away.Step());
  EXPECT_EQ(away.FSrcRect, TRect{});
  EXPECT_EQ(away.FDstRect, TRect{});
}

TEST(Fade, FadeUnfoldFromRightOn1280Pixels) {
  // N = 320: the hard strip is 4 pixels wide and moves 4 pixels per step; the band is 128 wide
  // and starts at x = 1148; the fold makes 321 steps, the last of them empty.
  TTraceRequest request;
  request.Effect = 118;
  request.Width = 1280;
  request.Height = 2;
  request.Steps = 320;
  const TTraceRun run = RunTrace(request);
  EXPECT_FALSE(run.Stats.Failed);
  ASSERT_EQ(run.Steps(), 321);
  for (int32_t k = 1; k <= 321; ++k) {
    SCOPED_TRACE(::testing::Message() << "step " << k);
    const auto& copies = run.StepCopies[size_t(k) - 1];
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Op, TTransCopyOp::New);
    EXPECT_EQ(copies[1].Op, TTransCopyOp::Work);
    if (k <= 320) {
      EXPECT_EQ(copies[0].Dst, (TRect{1280 - 4 * k, 0, 1284 - 4 * k, 2}));
    } else {
      EXPECT_TRUE(copies[0].Dst.IsEmpty());
    }
  }
  EXPECT_EQ(run.StepCopies[0][1].Dst, (TRect{1148, 0, 1276, 2}));
  EXPECT_EQ(run.StepCopies[1][1].Dst, (TRect{1144, 0, 1272, 2}));
  // The band over the old picture: transparent at its far (left) edge, opaque beside the strip.
  const TBitmap32& frame = run.Frames[0];
  for (int32_t i : {0, 1, 64, 127}) {
    const int32_t x = 1148 + i;
    EXPECT_EQ(frame.Pixel(x, 1),
              BlendPixel((run.To.Pixel(x, 1) & 0xFFFFFFu) | (uint32_t(Ramp(2, i, 128)) << 24),
                         run.From.Pixel(x, 1), 255))
        << i;
  }
  EXPECT_EQ(frame.Pixel(1276, 0), run.To.Pixel(1276, 0));
  EXPECT_EQ(frame.Pixel(1147, 0), run.From.Pixel(1147, 0));
  EXPECT_EQ(run.Final, run.To);
}

TEST(Fade, FadeUnfoldsRevealStripsAheadOfTheirBands) {
  struct TCase {
    int32_t Effect;
    int32_t Steps;   // the fold's: N, or N + 1 from the right and from the bottom
    TRect Fold1;     // first hard strip
    TRect Band1;     // first band, one tenth of the picture beside it
  };
  // 40 x 30, N = 8: strips ceil(40 / 8) = 5 wide or ceil(30 / 8) = 4 high; bands 4 or 3.
  const TCase cases[] = {
      {117, 8, {0, 0, 5, 30}, {5, 0, 9, 30}},
      {118, 9, {35, 0, 40, 30}, {31, 0, 35, 30}},
      {119, 8, {0, 0, 40, 4}, {0, 4, 40, 7}},
      {120, 9, {0, 26, 40, 30}, {0, 23, 40, 26}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "effect " << c.Effect);
    const TTraceRun run = RunTrace(c.Effect, 40, 30, 8);
    EXPECT_FALSE(run.Stats.Failed);
    ASSERT_EQ(run.Steps(), c.Steps);
    EXPECT_EQ(run.StepCopies[0][0].Dst, c.Fold1);
    EXPECT_EQ(run.StepCopies[0][1].Dst, c.Band1);
    EXPECT_EQ(run.Final, run.To);
  }
}

TEST(Fade, ABandOnePixelDeepEndsTheTransition) {
  // 10 pixels wide: the band is ceil(10 / 10) = 1 column, and its ramp divides by its width
  // less one. The division fails and the worker ends without the final copy.
  const TTraceRun run = RunTrace(117, 10, 30, 4);
  EXPECT_TRUE(run.Stats.Failed);
  EXPECT_FALSE(run.Stats.FinalCopy);
}

}  // namespace
}  // namespace saver
