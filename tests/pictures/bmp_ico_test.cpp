// Windows bitmaps of every depth and layout, and icons, written byte by byte and compared pixel
// by pixel with what they show.
#include <gtest/gtest.h>

#include "backends/codecs/png_file.h"
#include "picture_fixtures.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

constexpr TColor32 R = Color32(255, 0, 0), G = Color32(0, 255, 0), B = Color32(0, 0, 255),
                   W = Color32(255, 255, 255), K = Color32(0, 0, 0), Y = Color32(255, 255, 0);
constexpr TColor32 kNone = 0;  // a pixel no data reached: transparent black

// The 3 x 2 picture most cases show: R G B on top, W K Y below.
const std::vector<TColor32> kSix = {R, G, B, W, K, Y};

// Rows of the 3 x 2 picture in stored order (bottom row first unless top-down), each pixel
// encoded by `encode`.
TBytes SixRows(const std::function<TBytes(TColor32)>& encode, bool topDown = false) {
  std::vector<TBytes> rows;
  for (int r = 0; r < 2; ++r) {
    const int y = topDown ? r : 1 - r;
    TBytes row;
    for (int x = 0; x < 3; ++x) Append(row, encode(kSix[size_t(y * 3 + x)]));
    rows.push_back(row);
  }
  return PadRows(rows);
}

TBytes Bgr(TColor32 c) { return {BlueComponent(c), GreenComponent(c), RedComponent(c)}; }
TBytes Bgra(TColor32 c, uint8_t a) { return {BlueComponent(c), GreenComponent(c), RedComponent(c), a}; }
TBytes Le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
TBytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
uint32_t Bits5(uint8_t v) { return v ? 31 : 0; }
uint32_t Bits6(uint8_t v) { return v ? 63 : 0; }

// Palette indices of one row packed at `bpp` bits, leftmost pixel in the high bits.
TBytes PackIndices(const std::vector<uint8_t>& indices, int bpp) {
  TBytes out((indices.size() * size_t(bpp) + 7) / 8, 0);
  for (size_t i = 0; i < indices.size(); ++i) {
    const size_t bit = i * size_t(bpp);
    out[bit / 8] |= uint8_t(indices[i] << (8 - bpp - int(bit % 8)));
  }
  return out;
}

// A paletted picture: `indices` rows top to bottom, stored bottom-up.
TDibSpec Paletted(int w, int h, int bpp, const std::vector<TColor32>& palette,
                  const std::vector<uint8_t>& indices, uint32_t headerSize = 40) {
  TDibSpec s;
  s.HeaderSize = headerSize;
  s.Width = w;
  s.Height = h;
  s.BitCount = uint16_t(bpp);
  s.Palette = palette;
  if (headerSize != 12) s.ColorsUsed = uint32_t(palette.size());
  std::vector<TBytes> rows;
  for (int y = h - 1; y >= 0; --y)
    rows.push_back(PackIndices(std::vector<uint8_t>(indices.begin() + y * w, indices.begin() + (y + 1) * w), bpp));
  s.Pixels = PadRows(rows);
  return s;
}

std::vector<TColor32> Lookup(const std::vector<TColor32>& palette, const std::vector<uint8_t>& indices) {
  std::vector<TColor32> out;
  for (uint8_t i : indices) out.push_back(palette[i]);
  return out;
}

struct TBmpCase {
  std::string Name;
  TBytes File;
  int32_t Width, Height;
  std::vector<TColor32> Expected;
};

std::vector<TBmpCase> BmpCases() {
  std::vector<TBmpCase> cases;
  auto six = [&](std::string name, TDibSpec s, std::vector<TColor32> expected = kSix, bool zeroOffset = false) {
    s.Width = 3;
    if (s.Height == 0) s.Height = 2;
    cases.push_back({std::move(name), BmpFile(s, zeroOffset), 3, 2, std::move(expected)});
  };
  {
    TDibSpec s;
    s.Pixels = SixRows(Bgr);
    six("24-bit bottom-up", s);
    s.HeaderSize = 108;
    six("24-bit with a V4 header", s);
    s.HeaderSize = 12;
    six("24-bit with an OS/2 core header", s);
  }
  {
    TDibSpec s;
    s.Height = -2;
    s.Pixels = SixRows(Bgr, true);
    six("24-bit top-down", s);
  }
  {
    TDibSpec s;
    s.BitCount = 32;
    s.Pixels = SixRows([](TColor32 c) { return Bgra(c, 0); });
    six("32-bit without masks: the fourth byte is unused", s);
  }
  {
    TDibSpec s;
    s.HeaderSize = 124;
    s.BitCount = 32;
    s.Compression = 3;
    s.Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    s.Pixels = SixRows([](TColor32 c) { return Bgra(c, 0x80); });
    std::vector<TColor32> half;
    for (TColor32 c : kSix) half.push_back((c & 0xFFFFFF) | 0x80000000u);
    six("32-bit V5 with an alpha mask", s, half);
    s.Pixels = SixRows([](TColor32 c) { return Bgra(c, 0); });
    six("32-bit V5 whose alpha is 0 everywhere is opaque", s);
  }
  {
    TDibSpec s;
    s.BitCount = 32;
    s.Compression = 3;
    s.Masks = {0xFF, 0xFF00, 0xFF0000};  // red in the low byte
    s.Pixels = SixRows([](TColor32 c) {
      return Le32(uint32_t(RedComponent(c)) | (uint32_t(GreenComponent(c)) << 8) | (uint32_t(BlueComponent(c)) << 16));
    });
    six("32-bit with masks after a 40-byte header", s);
  }
  {
    TDibSpec s;
    s.BitCount = 16;
    s.Pixels = SixRows([](TColor32 c) {
      return Le16(Bits5(RedComponent(c)) << 10 | Bits5(GreenComponent(c)) << 5 | Bits5(BlueComponent(c)));
    });
    six("16-bit 5-5-5", s);
  }
  {
    TDibSpec s;
    s.BitCount = 16;
    s.Compression = 3;
    s.Masks = {0xF800, 0x07E0, 0x001F};
    s.Pixels = SixRows([](TColor32 c) {
      return Le16(Bits5(RedComponent(c)) << 11 | Bits6(GreenComponent(c)) << 5 | Bits5(BlueComponent(c)));
    });
    six("16-bit 5-6-5 masks", s);
  }
  {
    // Channels narrower than 8 bits are widened with rounding: 16/31, 8/31 and 1/31 of 255.
    TDibSpec s;
    s.Width = 1;
    s.Height = 1;
    s.BitCount = 16;
    s.Pixels = PadRows({Le16(16u << 10 | 8u << 5 | 1u)});
    cases.push_back({"16-bit channel widening", BmpFile(s), 1, 1, {Color32(132, 66, 8)}});
  }
  const std::vector<uint8_t> sixIndices = {0, 1, 2, 3, 4, 5};
  six("8-bit palette", Paletted(3, 2, 8, kSix, sixIndices));
  {
    // The core header's palette has 2^depth entries, unless the pixel offset cuts it short.
    six("8-bit palette, OS/2 core header, short palette", Paletted(3, 2, 8, kSix, sixIndices, 12));
    TDibSpec s = Paletted(3, 2, 8, kSix, sixIndices, 12);
    s.Palette.resize(256, K);
    six("8-bit palette, OS/2 core header, full palette", s);
  }
  six("8-bit palette, pixel offset 0", Paletted(3, 2, 8, kSix, sixIndices), kSix, true);
  {
    TDibSpec s = Paletted(3, 2, 4, kSix, sixIndices);
    six("4-bit palette", s);
  }
  {
    const std::vector<TColor32> four = {R, G, B, W};
    const std::vector<uint8_t> idx = {0, 1, 2, 3, 3, 2, 1, 0, 1};
    cases.push_back({"2-bit palette", BmpFile(Paletted(9, 1, 2, four, idx)), 9, 1, Lookup(four, idx)});
  }
  {
    // Nine pixels: the second byte of each row holds one.
    const std::vector<TColor32> two = {K, Y};
    const std::vector<uint8_t> idx = {1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
    cases.push_back({"1-bit palette", BmpFile(Paletted(9, 2, 1, two, idx)), 9, 2, Lookup(two, idx)});
  }
  {
    // Two colours in use: an index beyond them shows black.
    TDibSpec s = Paletted(2, 1, 8, {R, G}, {1, 5});
    s.ColorsUsed = 2;
    cases.push_back({"8-bit index beyond the colours used", BmpFile(s), 2, 1, {G, K}});
  }
  {
    // Bottom line: encoded run, odd absolute run (padded), end of line. Middle line: delta
    // right, run, delta (1, 1) that leaves the line. Top line: one pixel, end of bitmap.
    TDibSpec s;
    s.Width = 6;
    s.Height = 3;
    s.BitCount = 8;
    s.Compression = 1;
    s.Palette = {R, G, B, W};
    s.Pixels = {3, 1, 0, 3, 2, 0, 1, 0, 0, 0,  //
                0, 2, 2, 0, 2, 3, 0, 2, 1, 1,  //
                1, 0, 0, 1};
    cases.push_back({"RLE8 runs, absolute runs, deltas", BmpFile(s), 6, 3,
                     {kNone, kNone, kNone, kNone, kNone, R,  //
                      kNone, kNone, W, W, kNone, kNone,      //
                      G, G, G, B, R, G}});
  }
  {
    TDibSpec s;
    s.Width = 4;
    s.Height = 2;
    s.BitCount = 4;
    s.Compression = 2;
    s.Palette = {R, G, B, W};
    s.Pixels = {4, 0x12, 0, 0,  //
                0, 3, 0x30, 0x10, 1, 0x22, 0, 1};
    cases.push_back({"RLE4 alternating runs and an absolute run", BmpFile(s), 4, 2, {W, R, G, B, G, B, G, B}});
  }
  {
    // Runs longer than the line are cut at its end, not wrapped.
    TDibSpec s;
    s.Width = 2;
    s.Height = 2;
    s.BitCount = 8;
    s.Compression = 1;
    s.Palette = {R, G};
    s.Pixels = {5, 1, 0, 0, 2, 0, 0, 1};
    cases.push_back({"RLE8 run beyond the line", BmpFile(s), 2, 2, {R, R, G, G}});
  }
  return cases;
}

class BmpTest : public PictureTest {};

TEST_F(BmpTest, DecodesEveryDepthAndLayout) {
  for (const TBmpCase& c : BmpCases()) {
    SCOPED_TRACE(c.Name);
    const std::string path = Write("case.bmp", c.File);
    TBitmap32 got;
    ASSERT_NO_THROW(got = LoadPicture(path));
    const TBitmap32 expected = MakeBitmap(c.Width, c.Height, c.Expected);
    EXPECT_TRUE(got == expected) << "got " << Dump(got) << "\nexpected " << Dump(expected);
  }
}

TEST_F(BmpTest, RleAndDibExtensionsUseTheBitmapReader) {
  const TBytes file = BmpCases().front().File;
  for (const char* name : {"a.rle", "a.dib", "A.BMP"})
    EXPECT_EQ(LoadPicture(Write(name, file)).Width(), 3) << name;
}

TEST_F(BmpTest, RejectsWhatItCannotShow) {
  struct TBad {
    const char* Name;
    TDibSpec Spec;
  };
  std::vector<TBad> bad;
  auto base = [] {
    TDibSpec s;
    s.Width = 2;
    s.Height = 2;
    s.Pixels = TBytes(16, 0);
    return s;
  };
  TDibSpec s = base();
  s.BitCount = 3;
  bad.push_back({"3 bits per pixel", s});
  s = base();
  s.BitCount = 64;
  bad.push_back({"64 bits per pixel", s});
  s = base();
  s.Compression = 4;
  bad.push_back({"JPEG inside", s});
  s = base();
  s.Compression = 1;
  bad.push_back({"RLE8 with 24 bits", s});
  s = base();
  s.Width = 0;
  bad.push_back({"no width", s});
  s = base();
  s.Height = 0;
  bad.push_back({"no height", s});
  s = base();
  s.Width = 100000;
  s.Height = -100000;
  bad.push_back({"ten billion pixels", s});
  s = base();
  s.HeaderSize = 20000;
  bad.push_back({"unknown header size", s});
  for (const TBad& b : bad)
    EXPECT_THROW(LoadPicture(Write("bad.bmp", BmpFile(b.Spec))), TPictureError) << b.Name;
}

// ---- Icons ----

class IcoTest : public PictureTest {
 protected:
  // A PNG file's bytes.
  TBytes PngBytes(const TBitmap32& b) {
    const std::string path = PathOf("image.png");
    SavePng(b, path);
    return ReadBytes(path);
  }
};

// A 24-bit colour image of w x h in one colour.
TDibSpec Solid24(int w, int h, TColor32 c) {
  TDibSpec s;
  s.Width = w;
  s.Height = h;
  std::vector<TBytes> rows(static_cast<size_t>(h));
  for (TBytes& r : rows)
    for (int x = 0; x < w; ++x) Append(r, Bgr(c));
  s.Pixels = PadRows(rows);
  return s;
}

TEST_F(IcoTest, ShowsTheLargestImageWithItsMask) {
  // 3 x 3, 4-bit: the AND mask's bottom row lets the left pixel through, its top row the right.
  TDibSpec big = Paletted(3, 3, 4, {R, G, B}, {0, 1, 2, 1, 2, 0, 2, 0, 1});
  const TBytes mask = IconDib(big, {{0x80}, {0x00}, {0x20}});
  // The directory claims 1 x 1 for the big image: the image's own header decides.
  const std::string path = Write("a.ico", IcoFile({{IconDib(Solid24(2, 2, W), {{0}, {0}}), 2, 2, 24},
                                                   {mask, 1, 1, 4}}));
  const TBitmap32 got = LoadPicture(path);
  const TBitmap32 expected = MakeBitmap(3, 3, {R, G, kNone, G, B, R, kNone, R, G});
  EXPECT_TRUE(got == expected) << Dump(got);
}

TEST_F(IcoTest, PrefersTheDeepestOfEquallyLargeImages) {
  const TBytes fourBit = IconDib(Paletted(2, 2, 4, {R}, {0, 0, 0, 0}), {{0}, {0}});
  const TBytes deep = IconDib(Solid24(2, 2, B), {{0}, {0}});
  for (const auto& images : {std::vector<TIcoImage>{{fourBit, 2, 2, 4}, {deep, 2, 2, 24}},
                             std::vector<TIcoImage>{{deep, 2, 2, 24}, {fourBit, 2, 2, 4}}}) {
    const TBitmap32 got = LoadPicture(Write("a.ico", IcoFile(images)));
    EXPECT_EQ(got.Pixel(1, 1), B);
  }
}

TEST_F(IcoTest, ThirtyTwoBitImagesUseTheirAlphaUnlessItIsAllZero) {
  TDibSpec s;
  s.Width = 2;
  s.Height = 1;
  s.BitCount = 32;
  s.Pixels = PadRows({{0, 0, 255, 0x40, 255, 0, 0, 0xFF}});
  // Alpha present: the mask (which would hide the left pixel) is ignored, and may be missing.
  for (const auto& mask : {std::vector<TBytes>{{0x80}}, std::vector<TBytes>{}}) {
    const TBitmap32 got = LoadPicture(Write("a.ico", IcoFile({{IconDib(s, mask), 2, 1, 32}})));
    EXPECT_TRUE(got == MakeBitmap(2, 1, {Color32(255, 0, 0, 0x40), B})) << Dump(got);
  }
  // Alpha all 0: opaque pixels cut out by the mask.
  s.Pixels = PadRows({{0, 0, 255, 0, 255, 0, 0, 0}});
  const TBitmap32 got = LoadPicture(Write("b.ico", IcoFile({{IconDib(s, {{0x80}}), 2, 1, 32}})));
  EXPECT_TRUE(got == MakeBitmap(2, 1, {kNone, B})) << Dump(got);
  // A mask is required when it is the only transparency.
  EXPECT_THROW(LoadPicture(Write("c.ico", IcoFile({{IconDib(s, {}), 2, 1, 32}}))), TPictureError);
}

TEST_F(IcoTest, DecodesPngImages) {
  TBitmap32 png(5, 4);
  for (int32_t i = 0; i < 20; ++i) png.Bits()[i] = Color32(uint8_t(i * 10), 100, uint8_t(255 - i), uint8_t(i * 12));
  const std::string path =
      Write("a.ico", IcoFile({{IconDib(Solid24(2, 2, W), {{0}, {0}}), 2, 2, 24}, {PngBytes(png), 0, 0, 32}}));
  const TBitmap32 got = LoadPicture(path);
  EXPECT_TRUE(got == png) << Dump(got);
}

TEST_F(IcoTest, RejectsBrokenDirectories) {
  const TBytes image = IconDib(Solid24(2, 2, W), {{0}, {0}});
  TBytes noImages = IcoFile({});
  TBytes cursorLike = IcoFile({{image, 2, 2, 24}});
  cursorLike[2] = 3;  // neither icon nor cursor
  TBytes beyond = IcoFile({{image, 2, 2, 24}});
  beyond[6 + 15] = 0x7F;  // the image's offset points past the end
  for (const TBytes& b : {noImages, cursorLike, beyond})
    EXPECT_THROW(LoadPicture(Write("bad.ico", b)), TPictureError);
}

}  // namespace
}  // namespace saver::testing
