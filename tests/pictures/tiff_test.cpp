// TIFF pictures written through libtiff and read back pixel by pixel.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

class TiffTest : public PictureTest {};

TEST_F(TiffTest, ReadsRgbPixelsTopRowFirst) {
  TTiffSpec s;
  s.Width = 2;
  s.Height = 2;
  s.Data = {255, 0, 0, 0, 255, 0,  //
            0, 0, 255, 10, 20, 30};
  // One file content under three names: both spellings of the extension, and upper case.
  for (const char* name : {"a.tif", "a.tiff", "A.TIF"}) {
    WriteTiff(PathOf(name), {s});
    const TBitmap32 got = LoadPicture(PathOf(name));
    const TBitmap32 expected = MakeBitmap(
        2, 2, {Color32(255, 0, 0), Color32(0, 255, 0), Color32(0, 0, 255), Color32(10, 20, 30)});
    EXPECT_TRUE(got == expected) << name << "\n" << Dump(got);
  }
}

TEST_F(TiffTest, FollowsTheOrientationTag) {
  TTiffSpec s;
  s.Width = 1;
  s.Height = 2;
  s.Orientation = ORIENTATION_BOTLEFT;  // the first stored row is the bottom one
  // Red is stored first and blue second. Counted from the bottom, red is the lower row, so the
  // loaded picture has blue on top.
  s.Data = {255, 0, 0, 0, 0, 255};
  WriteTiff(PathOf("a.tif"), {s});
  const TBitmap32 got = LoadPicture(PathOf("a.tif"));
  EXPECT_TRUE(got == MakeBitmap(1, 2, {Color32(0, 0, 255), Color32(255, 0, 0)})) << Dump(got);
}

TEST_F(TiffTest, KeepsUnassociatedAlphaAsItIs) {
  TTiffSpec s;
  s.Width = 3;
  s.Height = 1;
  s.SamplesPerPixel = 4;
  s.ExtraSample = EXTRASAMPLE_UNASSALPHA;
  // Three pixels with alpha 128, 0 and 255: partly transparent, fully transparent white, and
  // opaque.
  s.Data = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255};
  WriteTiff(PathOf("a.tif"), {s});
  const TBitmap32 got = LoadPicture(PathOf("a.tif"));
  ASSERT_EQ(got.Width(), 3);
  // The library multiplies by alpha on the way; undoing it may be off by one level.
  const TColor32 half = got.Pixel(0, 0);
  EXPECT_EQ(AlphaComponent(half), 128);
  EXPECT_NEAR(RedComponent(half), 200, 1);
  EXPECT_NEAR(GreenComponent(half), 100, 1);
  EXPECT_NEAR(BlueComponent(half), 50, 1);
  // Multiplying by alpha 0 wipes out the white, and nothing can bring it back, so the pixel is 0
  // in all four channels.
  EXPECT_EQ(got.Pixel(1, 0), 0u);
  EXPECT_EQ(got.Pixel(2, 0), Color32(10, 20, 30));
}

TEST_F(TiffTest, ReadsBilevelFaxPagesAndOnlyTheFirstPage) {
  // Eight pixels per byte, 0 is white in a fax page.
  TTiffSpec page;
  page.Width = 8;
  page.Height = 2;
  page.SamplesPerPixel = 1;
  page.BitsPerSample = 1;
  page.Photometric = PHOTOMETRIC_MINISWHITE;
  page.Compression = COMPRESSION_CCITTFAX4;
  // 0xF0 is 11110000, and a 1 bit is black here: the first row is four black pixels then four
  // white, the second row the reverse.
  page.Data = {0xF0, 0x0F};
  TTiffSpec second = page;
  // The second page is all black, so a reader that took it instead of the first would fail the
  // comparison.
  second.Data = {0xFF, 0xFF};
  WriteTiff(PathOf("a.fax"), {page, second});
  const TBitmap32 got = LoadPicture(PathOf("a.fax"));
  std::vector<TColor32> expected;
  // The index runs on through both rows: 0 to 3 are the black start of the first, 12 to 15 the
  // black end of the second.
  for (int i = 0; i < 16; ++i) expected.push_back(((i < 4) || (i >= 12)) ? kBlack32 : kWhite32);
  EXPECT_TRUE(got == MakeBitmap(8, 2, expected)) << Dump(got);
}

TEST_F(TiffTest, DamagedFilesPrintNothing) {
  TTiffSpec s;
  s.Width = 4;
  s.Height = 4;
  // 4 x 4 pixels of 3 samples make 48 bytes.
  s.Data = TBytes(48, 7);
  WriteTiff(PathOf("a.tif"), {s});
  TBytes bytes = ReadBytes(PathOf("a.tif"));
  bytes.resize(bytes.size() - 20);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(LoadPicture(Write("cut.tif", bytes)), TPictureError);
  // The first four bytes are a valid little-endian TIFF start, but the directory offset made of
  // the four 99s lies far beyond the 8 bytes of the file.
  EXPECT_THROW(LoadPicture(Write("junk.tif", TBytes{'I', 'I', 42, 0, 99, 99, 99, 99})), TPictureError);
  // EXPECT_THROW goes on after a failure, so these two calls are reached and end the capture in
  // either case. Standard error matters because libtiff's default handlers print there.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace saver::testing
