// Sweep effects 101-102: one block of the new picture per step along a rectangular spiral.
#include <gtest/gtest.h>

#include <vector>

#include "trace_harness.h"

namespace saver {
namespace {

using testing::RunTrace;
using testing::RunWithoutFrames;
using testing::TTraceRequest;
using testing::TTraceRun;

// The block of every step; each step hands over exactly one copy of the new picture in place.
std::vector<TRect> Blocks(const TTraceRun& run) {
  std::vector<TRect> blocks;
  for (const auto& copies : run.StepCopies) {
    EXPECT_EQ(copies.size(), 1u);
    if (copies.empty()) continue;
    EXPECT_EQ(copies[0].Op, TTransCopyOp::New);
    EXPECT_EQ(copies[0].Src, copies[0].Dst);
    blocks.push_back(copies[0].Dst);
  }
  return blocks;
}

TEST(Sweep, InsideOutOn1280x1024ReachesTheCornerAfter709Steps) {
  // Blocks of 160 x 128 moving ceil(1024 / 80) = 13 pixels per step, starting up-left of the
  // centre; the spiral reaches the top-left corner in its fourth turn (the limit would be 1281).
  const TTraceRun run = RunWithoutFrames(101, 1280, 1024, 320);
  EXPECT_FALSE(run.Stats.Failed);
  ASSERT_EQ(run.Steps(), 709);
  const std::vector<TRect> blocks = Blocks(run);
  ASSERT_EQ(blocks.size(), 709u);
  EXPECT_EQ(blocks[0], (TRect{480, 384, 640, 512}));
  EXPECT_EQ(blocks[1], (TRect{493, 384, 653, 512}));
  // The first leg stops at xMax = 640 and turns down.
  EXPECT_EQ(blocks[13], (TRect{640, 384, 800, 512}));
  EXPECT_EQ(blocks[14], (TRect{640, 397, 800, 525}));
  // The position found done (x <= 0 and y <= 0) is not drawn: the last block is on its way.
  EXPECT_FALSE(blocks.back().Left == 0 && blocks.back().Top == 0);
  EXPECT_EQ(run.Final, run.To);
}

TEST(Sweep, OutsideInRunsItsFirstLegOnePixelPastTheEdge) {
  // 40 x 32, N = 16: blocks 5 x 4, speed ceil(32 / 4) = 8. The first leg stops at
  // x = W - bw + 1 = 36, one pixel beyond the last whole block, so its copy is clipped to 40.
  const TTraceRun run = RunTrace(102, 40, 32, 16);
  EXPECT_FALSE(run.Stats.Failed);
  const std::vector<TRect> blocks = Blocks(run);
  ASSERT_GE(blocks.size(), 7u);
  const TRect firstLeg[] = {{0, 0, 5, 4},   {8, 0, 13, 4},  {16, 0, 21, 4}, {24, 0, 29, 4},
                            {32, 0, 37, 4}, {36, 0, 40, 4}, {36, 8, 40, 12}};
  for (size_t k = 0; k < std::size(firstLeg); ++k) EXPECT_EQ(blocks[k], firstLeg[k]) << k;
  // The limits close in by a block per turn until they cross, well before 4N + 1 steps.
  EXPECT_LT(run.Steps(), 4 * 16 + 1);
  EXPECT_EQ(run.Final, run.To);
}

TEST(Sweep, StepLimitEndsASpiralThatCannotMove) {
  // A picture 3 pixels high with N = 16: the block (50 x 1) moves ceil(3 / 4) = 1 pixel per step
  // and cannot reach the corner in 4N + 1 steps, so the limit ends the loop.
  const TTraceRun run = RunTrace(101, 400, 3, 16);
  EXPECT_FALSE(run.Stats.Failed);
  EXPECT_EQ(run.Steps(), 4 * 16 + 1);
  EXPECT_EQ(run.Final, run.To);
}

}  // namespace
}  // namespace saver

namespace saver {
namespace {

TEST(EffectsOnTinyPictures, EndWithTheNewPictureUnlessAGuardedDivisionFails) {
  // Pictures a few pixels small give empty shapes, zero-sized blocks and destinations. The only
  // failures are the divisions the effects cannot make: grid cells of Random Rectangles (H < 4)
  // and Random Ellipses (H < 8), and the ramp of a fade band one pixel deep (a tenth of the
  // picture rounded up is 1 when the side is 10 or less).
  const TRect sizes[] = {{0, 0, 1, 1}, {0, 0, 2, 3}, {0, 0, 5, 1}, {0, 0, 3, 9}, {0, 0, 11, 11}};
  for (int32_t effect = 71; effect <= 120; ++effect) {
    for (const TRect& size : sizes) {
      for (int32_t n : {1, 4}) {
        const int32_t w = size.Right, h = size.Bottom;
        SCOPED_TRACE(::testing::Message() << "effect " << effect << " " << w << "x" << h << " N " << n);
        const bool fails = (effect == 98 && h < 4) || (effect == 99 && h < 8) ||
                           ((effect == 117 || effect == 118) && w <= 10) ||
                           ((effect == 119 || effect == 120) && h <= 10);
        const TTraceRun run = RunTrace(effect, w, h, n);
        EXPECT_EQ(run.Stats.Failed, fails);
        if (!fails) {
          EXPECT_EQ(run.Final, run.To);
        }
      }
    }
  }
}

}  // namespace
}  // namespace saver
