// A picture's declared size against the bytes that carry it: sizes are read from headers alone,
// a few bytes declaring a screenful are refused before anything is allocated for the pixels, and
// large pictures that compress well (a single colour) still decode.
#include <gtest/gtest.h>
#include <zlib.h>

#include "picture_fixtures.h"
#include "pictures/codecs.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

constexpr uint32_t kHuge = 8000;  // 64 million pixels: under the bitmap cap, far above what the bytes hold

void PutBE32(TBytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A PNG with the header chunk's size replaced (and its checksum made right again).
TBytes PngDeclaring(TBytes png, uint32_t w, uint32_t h) {
  PutBE32(png, 16, w);
  PutBE32(png, 20, h);
  PutBE32(png, 29, uint32_t(crc32(0, &png[12], 17)));
  return png;
}

// A JPEG with its frame header's size replaced.
TBytes JpegDeclaring(TBytes jpeg, uint32_t w, uint32_t h) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h);
      jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A little-endian TIFF with the SHORT or LONG value of `tag` in its first directory replaced.
TBytes TiffWithTag(TBytes tiff, uint16_t tag, uint32_t value) {
  auto u16 = [&](size_t at) { return uint32_t(tiff[at] | (tiff[at + 1] << 8)); };
  const size_t ifd = tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (size_t(tiff[7]) << 24);
  for (size_t e = 0, n = u16(ifd); e < n; ++e) {
    const size_t at = ifd + 2 + 12 * e;
    if (u16(at) != tag) continue;
    tiff[at + 2] = 4;  // LONG
    for (int i = 0; i < 4; ++i) tiff[at + 8 + size_t(i)] = uint8_t(value >> (8 * i));
    return tiff;
  }
  ADD_FAILURE() << "no tag " << tag;
  return tiff;
}

class DeclaredSizeTest : public PictureTest {
 protected:
  TBytes SmallPng() {
    SavePng(PhotoLike(8, 8), PathOf("small.png"));
    return ReadBytes(PathOf("small.png"));
  }
  TBytes SmallJpeg(bool progressive) {
    WriteJpeg(PathOf("small.jpg"), PhotoLike(16, 16), 90, 3, progressive);
    return ReadBytes(PathOf("small.jpg"));
  }
  TBytes SmallTiff() {
    TTiffSpec s;
    s.Width = 2;
    s.Height = 2;
    s.Data = TBytes(12, 0x40);
    WriteTiff(PathOf("small.tif"), {s});
    return ReadBytes(PathOf("small.tif"));
  }
  TBytes Gif(int screenW, int screenH, int frameW, int frameH, int frames = 1) {
    TGifSpec spec;
    spec.Width = screenW;
    spec.Height = screenH;
    spec.GlobalMap = {kBlack32, kWhite32};
    for (int i = 0; i < frames; ++i) {
      TGifFrameSpec f;
      f.Width = frameW;
      f.Height = frameH;
      f.Indices.assign(size_t(frameW) * size_t(frameH), uint8_t(i & 1));
      spec.Frames.push_back(f);
    }
    WriteGif(PathOf("made.gif"), spec);
    return ReadBytes(PathOf("made.gif"));
  }
  TBytes RleDeclaring(int32_t w, int32_t h) {
    TDibSpec s;
    s.Width = w;
    s.Height = h;
    s.BitCount = 8;
    s.Compression = 1;
    s.Palette = {kBlack32, kWhite32};
    s.ColorsUsed = 2;
    s.Pixels = {255, 1, 0, 0, 0, 1};  // one run, an end of line, the end of the bitmap
    return BmpFile(s);
  }
};

TEST_F(DeclaredSizeTest, FewBytesDeclaringAScreenfulAreRefusedWhileTheirSizeStillReads) {
  struct TCase {
    std::string Name;
    TBytes Bytes;
  };
  const std::vector<TCase> cases = {
      {"rle.bmp", RleDeclaring(int32_t(kHuge), int32_t(kHuge))},
      {"png.png", PngDeclaring(SmallPng(), kHuge, kHuge)},
      {"png.ico", IcoFile({{PngDeclaring(SmallPng(), kHuge, kHuge), 0, 0, 32}})},
      {"baseline.jpg", JpegDeclaring(SmallJpeg(false), kHuge, kHuge)},
      {"progressive.jpg", JpegDeclaring(SmallJpeg(true), kHuge, kHuge)},
      {"tiff.tif", TiffWithTag(TiffWithTag(SmallTiff(), 256, kHuge), 257, kHuge)},
      {"screen.gif", Gif(int(kHuge), int(kHuge), 1, 1)},
  };
  for (const TCase& c : cases) {
    const std::string path = Write(c.Name, c.Bytes);
    const TPictureSize size = ReadPictureSize(path);
    EXPECT_EQ(size.Width, int32_t(kHuge)) << c.Name;
    EXPECT_EQ(size.Height, int32_t(kHuge)) << c.Name;
    EXPECT_THROW(LoadPicture(path), TPictureError) << c.Name;
    TPictureSize full;
    EXPECT_THROW(LoadPictureForTarget(path, 1920, 1080, full), TPictureError) << c.Name;
  }
  EXPECT_THROW(TGifAnimation(PathOf("screen.gif")), TPictureError);
}

TEST_F(DeclaredSizeTest, AFrameLargerThanItsBytesIsRefusedBeforeItIsAllocated) {
  // The logical screen is small; the frame's own descriptor declares a huge area.
  TBytes gif = Gif(4, 4, 2, 2);
  // The image descriptor: ',' then left, top, width, height.
  size_t at = 0;
  for (size_t i = 13; i + 9 < gif.size(); ++i)
    if (gif[i] == 0x2C && gif[i + 1] == 0 && gif[i + 2] == 0 && gif[i + 5] == 2 && gif[i + 7] == 2) at = i;
  ASSERT_NE(at, 0u);
  gif[at + 5] = gif[at + 6] = gif[at + 7] = gif[at + 8] = 0xFF;
  EXPECT_THROW(TGifAnimation(Write("frame.gif", gif)), TPictureError);
}

TEST_F(DeclaredSizeTest, ManyFramesOnALargeScreenAreRefused) {
  // Each of these frames costs a few bytes, and composing each touches the whole screen.
  EXPECT_THROW(TGifAnimation(Write("frames.gif", Gif(4000, 4000, 1, 1, 2000))), TPictureError);
  // The same frames on a screen that fits them animate.
  TGifAnimation small(Write("small.gif", Gif(64, 64, 1, 1, 2000)));
  EXPECT_EQ(small.FrameCount(), 2000);
}

// The frames' budget both platforms' GIF readers take their frames from: the free pixels and what
// the file's bytes can code, and not one pixel more.
TEST(GifFrameBudget, FramesTakeWhatTheBytesCanCode) {
  TGifFrameBudget budget(10, "ten.gif");
  budget.Take(kFreePicturePixels);
  budget.Take(9 * kGifPixelsPerByte);
  budget.Take(kGifPixelsPerByte);
  EXPECT_THROW(budget.Take(1), TPictureError);
  TGifFrameBudget none(0, "empty.gif");
  EXPECT_THROW(none.Take(kFreePicturePixels + 1), TPictureError);
}

TEST_F(DeclaredSizeTest, LargeSingleColourPicturesStillDecode) {
  const int32_t w = 3000, h = 2000;
  TBitmap32 plain(w, h);
  plain.Clear(Color32(30, 60, 90));
  SavePng(plain, PathOf("plain.png"));
  WriteJpeg(PathOf("plain.jpg"), plain, 75);
  const std::string gif = Write("plain.gif", Gif(w, h, w, h));
  TDibSpec s;
  s.Width = w;
  s.Height = h;
  s.BitCount = 8;
  s.Compression = 1;
  s.Palette = {kBlack32, kWhite32};
  s.ColorsUsed = 2;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; x += 255) Append(s.Pixels, {uint8_t(std::min(255, w - x)), 1});
    Append(s.Pixels, {0, 0});
  }
  Append(s.Pixels, {0, 1});
  const std::string rle = Write("plain.bmp", BmpFile(s));
  for (const std::string& path : {PathOf("plain.png"), PathOf("plain.jpg"), gif, rle}) {
    const TBitmap32 b = LoadPicture(path);
    EXPECT_EQ(b.Width(), w) << path;
    EXPECT_EQ(b.Height(), h) << path;
    EXPECT_LT(PictureFileBytes(path) * 50, uint64_t(w) * h) << path << ": the case must compress well";
  }
}

TEST_F(DeclaredSizeTest, APngChunkLongerThanTheFileIsRefusedBeforeItIsRead) {
  // A text chunk after the header whose length claims 400 MB: a decoder would allocate for it.
  TBytes png = SmallPng();
  TBytes chunk = {0x18, 0x00, 0x25, 0x74, 't', 'E', 'X', 't', 'a', 'b'};
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  for (const auto& [name, bytes] : {std::pair{std::string("long.png"), png},
                                     std::pair{std::string("long.ico"), IcoFile({{png, 8, 8, 32}})}}) {
    try {
      LoadPicture(Write(name, bytes));
      ADD_FAILURE() << name << " decoded";
    } catch (const TPictureError& e) {
      EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    }
  }
  // Whole chunks up to the end chunk pass, whatever follows it.
  TBytes good = SmallPng();
  good.push_back(0xFF);
  EXPECT_NO_THROW(CheckPngChunks(good, "good"));
}

TEST_F(DeclaredSizeTest, TheBudgetCountsBytesAgainstPixels) {
  struct TCase {
    TPictureSize Size;
    uint64_t Bytes, PerByte;
    bool Accepted;
  };
  const TCase cases[] = {
      {{256, 256}, 0, 1, true},                 // within the free pixels
      {{257, 256}, 0, 1, false},
      {{1000, 1000}, 1000000 - 65536 + 1, 1, true},  // the free pixels and one byte a pixel
      {{1000, 1000}, 1000000 - 65536, 1, false},
      {{0, 10}, 100, 1, false},                 // no size
      {{65535, 65535}, 1u << 20, 4096, true},
      {{65535, 65535}, 1u << 19, 4096, false},
  };
  for (const TCase& c : cases) {
    const uint64_t pixels = uint64_t(c.Size.Width) * uint64_t(c.Size.Height);
    if (c.Accepted)
      EXPECT_NO_THROW(CheckPictureBudget(c.Size, c.Bytes, c.PerByte, "x")) << pixels;
    else
      EXPECT_THROW(CheckPictureBudget(c.Size, c.Bytes, c.PerByte, "x"), TPictureError) << pixels;
  }
}

}  // namespace
}  // namespace saver::testing
