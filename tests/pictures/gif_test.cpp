// The GIF animator on small frames written with giflib: disposal rules, frames reaching outside
// the screen, interlacing, the loop extension, delays and per-frame transparent colours.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

constexpr TColor32 R = Color32(255, 0, 0), G = Color32(0, 255, 0), B = Color32(0, 0, 255),
                   W = Color32(255, 255, 255), Y = Color32(255, 255, 0), M = Color32(255, 0, 255);
// Palette: 0 red, 1 green, 2 blue, 3 white, 4 yellow (the background), 5 magenta.
const std::vector<TColor32> kPalette = {R, G, B, W, Y, M};

TGifFrameSpec Frame(int left, int top, int w, int h, uint8_t index, int disposal = DISPOSAL_UNSPECIFIED) {
  TGifFrameSpec f;
  f.Left = left, f.Top = top, f.Width = w, f.Height = h;
  f.Indices.assign(size_t(w * h), index);
  f.Disposal = disposal;
  return f;
}

class GifTest : public PictureTest {
 protected:
  std::string WriteSpec(const TGifSpec& spec, const std::string& name = "a.gif") {
    const std::string path = PathOf(name);
    WriteGif(path, spec);
    return path;
  }
};

TEST_F(GifTest, ComposesFramesByTheirDisposal) {
  TGifSpec spec;
  spec.Width = 4;
  spec.Height = 1;
  spec.GlobalMap = kPalette;
  spec.Background = 4;
  spec.Frames = {Frame(0, 0, 4, 1, 0, DISPOSE_DO_NOT),  // red everywhere, left in place
                 Frame(1, 0, 1, 1, 1, DISPOSE_BACKGROUND),  // green, then cleared
                 Frame(2, 0, 1, 1, 2, DISPOSE_PREVIOUS),    // blue, then the canvas before it
                 Frame(3, 0, 1, 1, 3)};
  const std::vector<std::vector<TColor32>> expected = {
      {R, R, R, R}, {R, G, R, R}, {R, Y, B, R}, {R, Y, R, W}};
  TGifAnimation gif(WriteSpec(spec));
  ASSERT_EQ(gif.FrameCount(), 4);
  // In order, then out of order: asking again recomposes from the start.
  for (int i : {0, 1, 2, 3, 3, 1, 2, 0, 2}) {
    const TBitmap32 f = gif.Frame(i);
    EXPECT_TRUE(f == MakeBitmap(4, 1, expected[size_t(i)])) << "frame " << i << "\n" << Dump(f);
  }
}

TEST_F(GifTest, ClipsFramesReachingOutsideTheScreen) {
  TGifSpec spec;
  spec.Width = 3;
  spec.Height = 2;
  spec.GlobalMap = kPalette;
  spec.Background = 4;
  spec.Frames = {Frame(0, 0, 3, 2, 0),
                 Frame(2, 1, 4, 3, 1, DISPOSE_BACKGROUND),  // only its top-left pixel is on screen
                 Frame(50, 50, 2, 2, 2)};                   // wholly outside
  TGifAnimation gif(WriteSpec(spec));
  EXPECT_TRUE(gif.Frame(1) == MakeBitmap(3, 2, {R, R, R, R, R, G})) << Dump(gif.Frame(1));
  EXPECT_TRUE(gif.Frame(2) == MakeBitmap(3, 2, {R, R, R, R, R, Y})) << Dump(gif.Frame(2));
}

TEST_F(GifTest, DeinterlacesFrames) {
  TGifSpec spec;
  spec.Width = 1;
  spec.Height = 10;
  spec.GlobalMap = kPalette;
  TGifFrameSpec f = Frame(0, 0, 1, 10, 0);
  f.Interlaced = true;
  for (int y = 0; y < 10; ++y) f.Indices[size_t(y)] = uint8_t(y % 6);
  spec.Frames = {f};
  const TBitmap32 got = TGifAnimation(WriteSpec(spec)).Frame(0);
  std::vector<TColor32> expected;
  for (int y = 0; y < 10; ++y) expected.push_back(kPalette[size_t(y % 6)]);
  EXPECT_TRUE(got == MakeBitmap(1, 10, expected)) << Dump(got);
}

TEST_F(GifTest, ReportsLoopDelaysAndTransparentColours) {
  TGifSpec spec;
  spec.Width = 2;
  spec.Height = 1;
  spec.GlobalMap = kPalette;
  TGifFrameSpec f0 = Frame(0, 0, 2, 1, 0);
  f0.Indices = {0, 5};
  f0.Transparent = 5;  // the right pixel is left uncovered
  f0.Delay = 10;
  TGifFrameSpec f1 = Frame(0, 0, 2, 1, 1);
  f1.Indices = {2, 1};
  f1.Transparent = 2;  // magenta shows through on the left
  f1.Delay = 0;
  f1.LocalMap = {R, G, W};  // its own table: index 2 is white here
  TGifFrameSpec f2 = Frame(0, 0, 2, 1, 3);
  f2.Delay = 250;
  spec.Frames = {f0, f1, f2};

  struct TCase {
    std::string Loop;
    bool Loops;
  };
  for (const TCase& c : {TCase{"", false}, TCase{"NETSCAPE2.0", true}, TCase{"ANIMEXTS1.0", true}}) {
    spec.LoopName = c.Loop;
    TGifAnimation gif(WriteSpec(spec));
    EXPECT_EQ(gif.Loops(), c.Loops) << c.Loop;
    EXPECT_TRUE(gif.Transparent());
    EXPECT_EQ(gif.Delay(0), 100);
    EXPECT_EQ(gif.Delay(1), 0);
    EXPECT_EQ(gif.Delay(2), 2500);
    EXPECT_EQ(gif.TransparentColor(0), int64_t(M));
    EXPECT_EQ(gif.TransparentColor(1), int64_t(W));
    EXPECT_EQ(gif.TransparentColor(2), -1);
    // Uncovered pixels take the frame's transparent colour, so that the caller can cut them out.
    EXPECT_TRUE(gif.Frame(0) == MakeBitmap(2, 1, {R, M})) << Dump(gif.Frame(0));
    // Frame 1's transparent pixel shows frame 0's red below it.
    EXPECT_TRUE(gif.Frame(1) == MakeBitmap(2, 1, {R, G})) << Dump(gif.Frame(1));
  }
  spec.Frames = {Frame(0, 0, 2, 1, 0), Frame(0, 0, 2, 1, 1)};
  TGifAnimation opaque(WriteSpec(spec, "opaque.gif"));
  EXPECT_FALSE(opaque.Transparent());
  EXPECT_EQ(opaque.TransparentColor(0), -1);
}

TEST_F(GifTest, FirstFrameIsThePicture) {
  TGifSpec spec;
  spec.Width = 2;
  spec.Height = 1;
  spec.GlobalMap = kPalette;
  spec.Frames = {Frame(0, 0, 2, 1, 2), Frame(0, 0, 2, 1, 1)};
  const std::string path = WriteSpec(spec, "A.GIF");
  EXPECT_TRUE(LoadPicture(path) == MakeBitmap(2, 1, {B, B}));
  const TPictureSize size = ReadPictureSize(path);
  EXPECT_EQ(size.Width, 2);
  EXPECT_EQ(size.Height, 1);
}

TEST_F(GifTest, RejectsFramesWithoutColours) {
  // giflib's writer refuses such a file, so it is written by hand: a 2 x 1 screen without a
  // global table, one frame of two pixels of index 0 (LZW codes clear, 0, 0, end).
  auto file = [](bool localTable) {
    TBytes b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0};
    Append(b, {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, uint8_t(localTable ? 0x80 : 0)});
    if (localTable) Append(b, {0, 255, 0, 0, 0, 255});  // green, blue
    Append(b, {2, 2, 0x04, 0x0A, 0, 0x3B});
    return b;
  };
  EXPECT_THROW(TGifAnimation(Write("none.gif", file(false))), TPictureError);
  EXPECT_THROW(LoadPicture(PathOf("none.gif")), TPictureError);
  // The same frame with a table of its own is fine.
  EXPECT_TRUE(TGifAnimation(Write("local.gif", file(true))).Frame(0) == MakeBitmap(2, 1, {G, G}));
}

TEST_F(GifTest, TransparentIndexOutsideTheTableIsNoColour) {
  TGifSpec spec;
  spec.Width = 2;
  spec.Height = 1;
  spec.GlobalMap = {R, kBlack32};
  TGifFrameSpec f = Frame(0, 0, 2, 1, 0);
  f.Indices = {0, 1};
  f.Transparent = 200;
  spec.Frames = {f};
  TGifAnimation gif(WriteSpec(spec));
  EXPECT_EQ(gif.TransparentColor(0), -1);
  EXPECT_TRUE(gif.Frame(0) == MakeBitmap(2, 1, {R, kBlack32}));
}

}  // namespace
}  // namespace saver::testing
