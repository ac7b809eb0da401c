// JPEG pictures written with libjpeg's compressor: colour, grey and CMYK files, reduced decoding
// for large shrinks, and the rejection of truncated and oversized files.
#include <gtest/gtest.h>

#include "backends/codecs/png_file.h"
#include "picture_fixtures.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

class JpegTest : public PictureTest {};

TEST_F(JpegTest, DecodesColourAndGreyPicturesOpaque) {
  const TBitmap32 source = PhotoLike(64, 48);
  WriteJpeg(PathOf("colour.jpg"), source, 95);
  const TBitmap32 colour = LoadPicture(PathOf("colour.jpg"));
  ASSERT_EQ(colour.Width(), 64);
  ASSERT_EQ(colour.Height(), 48);
  EXPECT_LT(MeanAbsDiff(colour, source), 3.0);
  for (int32_t i = 0; i < 64 * 48; ++i) ASSERT_EQ(AlphaComponent(colour.Bits()[i]), 255);

  WriteJpeg(PathOf("grey.jpeg"), source, 95, 1);
  const TBitmap32 grey = LoadPicture(PathOf("grey.jpeg"));
  const TColor32 p = grey.Pixel(10, 20);
  EXPECT_EQ(RedComponent(p), BlueComponent(p));
  EXPECT_EQ(GreenComponent(p), BlueComponent(p));
  EXPECT_NEAR(BlueComponent(p), BlueComponent(source.Pixel(10, 20)), 8);
  EXPECT_EQ(AlphaComponent(p), 255);
}

TEST_F(JpegTest, DecodesAdobeCmykPictures) {
  // libjpeg marks CMYK files as Adobe's, whose ink values are stored inverted (255: no ink).
  struct TCase {
    uint8_t C, M, Y, K;
    TColor32 Expected;
  };
  const TCase cases[] = {{255, 0, 0, 255, Color32(255, 0, 0)},
                         {0, 255, 255, 255, Color32(0, 255, 255)},
                         {255, 255, 255, 255, kWhite32},
                         {255, 255, 255, 128, Color32(128, 128, 128)}};
  TBitmap32 cmyk(16 * 4, 16);
  for (int i = 0; i < 4; ++i)
    cmyk.FillRect(TRect{i * 16, 0, i * 16 + 16, 16},
                  TColor32(cases[i].C) | TColor32(cases[i].M) << 8 | TColor32(cases[i].Y) << 16 |
                      TColor32(cases[i].K) << 24);
  WriteJpeg(PathOf("cmyk.jpg"), cmyk, 100, 4);
  const TBitmap32 got = LoadPicture(PathOf("cmyk.jpg"));
  for (int i = 0; i < 4; ++i) {
    const TColor32 p = got.Pixel(i * 16 + 8, 8);
    SCOPED_TRACE(i);
    EXPECT_NEAR(RedComponent(p), RedComponent(cases[i].Expected), 3);
    EXPECT_NEAR(GreenComponent(p), GreenComponent(cases[i].Expected), 3);
    EXPECT_NEAR(BlueComponent(p), BlueComponent(cases[i].Expected), 3);
    EXPECT_EQ(AlphaComponent(p), 255);
  }
}

TEST_F(JpegTest, ScalesInTheDctOnlyWhenShrinkingByHalfOrMore) {
  const std::string path = PathOf("a.jpe");
  WriteJpeg(path, PhotoLike(801, 601), 85);
  struct TCase {
    int32_t TargetW, TargetH, DecodedW, DecodedH;
  };
  const TCase cases[] = {
      {0, 0, 801, 601},        // no target: full size
      {1600, 1200, 801, 601},  // enlarged
      {801, 601, 801, 601},    // same size
      {402, 302, 801, 601},    // just over half: the 1/2 decode would be smaller than the target
      {400, 300, 401, 301},    // 1/2
      {400, 800, 801, 601},    // half as wide but higher: the full height is needed
      {100, 300, 401, 301},    // stretched: the height allows 1/2 only
      {200, 150, 201, 151},    // 1/4
      {100, 75, 101, 76},      // 1/8
      {10, 10, 101, 76},       // never below 1/8
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.TargetW << "x" << c.TargetH);
    TPictureSize full;
    const TBitmap32 b = LoadPictureForTarget(path, c.TargetW, c.TargetH, full);
    EXPECT_EQ(b.Width(), c.DecodedW);
    EXPECT_EQ(b.Height(), c.DecodedH);
    EXPECT_EQ(full.Width, 801);
    EXPECT_EQ(full.Height, 601);
  }
  const TPictureSize header = ReadPictureSize(path);
  EXPECT_EQ(header.Width, 801);
  EXPECT_EQ(header.Height, 601);
}

TEST_F(JpegTest, OtherFormatsIgnoreTheTargetAndReportTheirSize) {
  TBitmap32 b(300, 200);
  b.Clear(kWhite32);
  SavePng(b, PathOf("a.png"));
  TPictureSize full;
  const TBitmap32 got = LoadPictureForTarget(PathOf("a.png"), 30, 20, full);
  EXPECT_EQ(got.Width(), 300);
  EXPECT_EQ(full.Width, 300);
  EXPECT_EQ(full.Height, 200);
}

// The frame of a large picture shrunk into a screen by fit mode 0 is the same, to the eye,
// whether the picture was decoded at half size or at full size. Same proportions as a 6000 x
// 4000 photo on a 1920 x 1080 screen, at half the size.
TEST_F(JpegTest, HalfSizeDecodeGivesTheFullDecodesFrame) {
  const int32_t w = 3000, h = 2000, W = 960, H = 540;
  const std::string path = PathOf("photo.jpg");
  WriteJpeg(path, PhotoLike(w, h, 99), 90);
  // Mode 0: W / w > H / h, so S = w * H div h and the picture spans the height.
  const int32_t s = w * H / h;
  const TRect target{W / 2 - s / 2, 0, W / 2 + s / 2, H};
  auto frameOf = [&](const TBitmap32& picture) {
    TBitmap32 frame(W, H);
    frame.Clear(kBlack32);
    frame.DrawScaled(target, picture.BoundsRect(), picture);
    return frame;
  };
  TPictureSize full;
  const TBitmap32 reduced = LoadPictureForTarget(path, W, H, full);
  ASSERT_EQ(reduced.Width(), w / 2);  // the reduced path was really taken
  ASSERT_EQ(full.Width, w);
  const double mad = MeanAbsDiff(frameOf(reduced), frameOf(LoadPicture(path)));
  EXPECT_LE(mad, 2.0);
  RecordProperty("mean_abs_diff", std::to_string(mad));
}

TEST_F(JpegTest, RejectsTruncatedAndCorruptData) {
  WriteJpeg(PathOf("a.jpg"), PhotoLike(64, 64), 90);
  WriteJpeg(PathOf("p.jpg"), PhotoLike(64, 64), 90, 3, true);
  for (const char* name : {"a.jpg", "p.jpg"}) {
    SCOPED_TRACE(name);
    const TBytes good = ReadBytes(PathOf(name));
    // Cut inside the entropy data, and just before the end marker.
    for (size_t cut : {good.size() / 2, good.size() - 2}) {
      TBytes bytes(good.begin(), good.begin() + std::ptrdiff_t(cut));
      EXPECT_THROW(LoadPicture(Write("cut.jpg", bytes)), TPictureError) << cut;
    }
  }
  // A marker in the middle of the entropy data: libjpeg would pad the rest with grey.
  TBytes bytes = ReadBytes(PathOf("a.jpg"));
  const size_t mid = bytes.size() * 3 / 4;
  bytes[mid] = 0xFF;
  bytes[mid + 1] = 0xD9;
  EXPECT_THROW(LoadPicture(Write("marker.jpg", bytes)), TPictureError);
}

TEST_F(JpegTest, RejectsOversizedHeadersBeforeDecoding) {
  WriteJpeg(PathOf("a.jpg"), PhotoLike(16, 16), 90);
  TBytes bytes = ReadBytes(PathOf("a.jpg"));
  // The frame header (SOF0): FF C0, length, precision, height, width.
  size_t sof = 2;
  while (sof + 9 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, bytes.size());
  bytes[sof + 5] = 0xFF, bytes[sof + 6] = 0xF0;  // 65520 rows
  bytes[sof + 7] = 0xFF, bytes[sof + 8] = 0xF0;  // 65520 columns
  EXPECT_THROW(LoadPicture(Write("huge.jpg", bytes)), TPictureError);
  TPictureSize full;
  EXPECT_THROW(LoadPictureForTarget(Write("huge.jpg", bytes), 100, 100, full), TPictureError);
}

}  // namespace
}  // namespace saver::testing
