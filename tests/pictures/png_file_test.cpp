// PNG files: exact round trips, other colour types, and failures that must be reported.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/codecs/png_file.h"
#include "draw/bitmap32.h"
#include "pictures/codecs.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

class PngIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::path(::testing::TempDir()) /
           ("png_io_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, as TearDown does not run when the
    // process dies.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string PathOf(const std::string& name) const { return (FDir / name).string(); }
  fs::path FDir;
};

TEST_F(PngIoTest, RoundTripKeepsEveryByteIncludingAlpha) {
  // The seed is fixed, and the standard defines the output of mt19937, so every run tests the same
  // pixels.
  std::mt19937 rng(42);
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{17, 3}, std::pair{64, 40}}) {
    TBitmap32 b(w, h);
    for (int32_t i = 0; i < w * h; ++i) b.Bits()[i] = rng();
    // Forces one pixel with alpha 0 and no colour, which random values would hardly give. In the 1
    // x 1 case it is the whole picture.
    b.SetPixel(0, 0, 0x00000000u);
    const std::string path = PathOf("round.png");
    SavePng(b, path);
    const TBitmap32 back = LoadPng(path);
    EXPECT_TRUE(back == b) << w << "x" << h;
  }
}

// A PNG of another colour type, written through libpng directly.
void WriteWithFormat(const std::string& path, uint32_t format, int32_t w, int32_t h, const std::vector<uint8_t>& data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(w);
  image.height = uint32_t(h);
  image.format = format;
  // A row stride of 0 tells libpng that the rows are tightly packed, so data holds width x
  // channels bytes per row without padding. The ASSERT leaves only this helper; the calling test
  // goes on.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr)) << image.message;
}

TEST_F(PngIoTest, ReadsGreyAndRgbFilesAsOpaquePixels) {
  const std::string grey = PathOf("grey.png"), rgb = PathOf("rgb.png");
  WriteWithFormat(grey, PNG_FORMAT_GRAY, 3, 1, {0, 100, 255});
  WriteWithFormat(rgb, PNG_FORMAT_RGB, 2, 1, {10, 20, 30, 200, 150, 100});
  const TBitmap32 g = LoadPng(grey);
  ASSERT_EQ(g.Width(), 3);
  EXPECT_EQ(g.Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(g.Pixel(1, 0), Color32(100, 100, 100));
  EXPECT_EQ(g.Pixel(2, 0), Color32(255, 255, 255));
  const TBitmap32 c = LoadPng(rgb);
  ASSERT_EQ(c.Width(), 2);
  EXPECT_EQ(c.Pixel(0, 0), Color32(10, 20, 30));
  EXPECT_EQ(c.Pixel(1, 0), Color32(200, 150, 100));
}

TEST_F(PngIoTest, BadFilesThrow) {
  TBitmap32 b(50, 50);
  // The product wraps modulo 2^32 and scatters the values, so neighbouring pixels differ and the
  // file does not shrink to almost nothing.
  for (int32_t i = 0; i < 2500; ++i) b.Bits()[i] = uint32_t(i * 2654435761u);
  const std::string good = PathOf("good.png");
  SavePng(b, good);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The damage below needs this length: the cut at 33 bytes must really shorten the file, and the
  // 40 bytes from the middle must exist. With 101 bytes they would be bytes 50 to 89.
  ASSERT_GT(bytes.size(), 100u);

  struct TCase { std::string Name, Content; };
  std::string corrupt = bytes;
  // XOR with a nonzero value changes each of these bytes for certain, while the length stays the
  // same.
  for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 40; ++i) corrupt[i] = char(corrupt[i] ^ 0x5A);
  // The 33 bytes of header_only.png are the 8-byte signature and the complete 25-byte IHDR chunk,
  // so that file ends exactly between two chunks.
  const TCase cases[] = {
      {"empty.png", ""},
      {"text.png", "this is not a picture"},
      {"truncated.png", bytes.substr(0, bytes.size() / 2)},
      {"header_only.png", bytes.substr(0, 33)},
      {"corrupt.png", corrupt},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // LoadPng opens the file.
    std::ofstream(PathOf(c.Name), std::ios::binary) << c.Content;
    EXPECT_THROW(LoadPng(PathOf(c.Name)), std::runtime_error) << c.Name;
  }
  EXPECT_THROW(LoadPng(PathOf("missing.png")), std::runtime_error);
}

TEST_F(PngIoTest, SaveFailuresThrow) {
  EXPECT_THROW(SavePng(TBitmap32(), PathOf("empty.png")), std::runtime_error);
  EXPECT_THROW(SavePng(TBitmap32(2, 2), PathOf("no/such/folder/x.png")), std::runtime_error);
  // Linux has this device, on which every write fails for lack of space; elsewhere the check is
  // skipped.
  if (fs::exists("/dev/full")) {
    EXPECT_THROW(SavePng(TBitmap32(64, 64), "/dev/full"), std::runtime_error);  // a full disk
  }
}

// A header announcing 70000 x 70000 pixels must be refused before anything is allocated.
TEST_F(PngIoTest, HugeDimensionsAreRefused) {
  // A chunk's CRC covers its type and data but not its length, so the string starts with the type.
  // Numbers are big-endian: 70000 is 0x00011170 and becomes 00 01 11 70.
  std::string ihdr = "IHDR";
  for (const uint32_t v : {70000u, 70000u})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += char((v >> shift) & 0xFF);
  // The explicit length is needed because the zero bytes would otherwise end the string early.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  // Both chunks get a correct CRC, so that the file is refused for its size and not as damaged.
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
  std::string file = "\x89PNG\r\n\x1a\n";
  file += std::string("\x00\x00\x00\x0d", 4) + ihdr;
  for (int shift = 24; shift >= 0; shift -= 8) file += char((crc >> shift) & 0xFF);
  const uint32_t idatCrc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
  // An IDAT chunk of length 0: with no data, its CRC covers the four type letters alone.
  file += std::string("\x00\x00\x00\x00IDAT", 8);
  for (int shift = 24; shift >= 0; shift -= 8) file += char((idatCrc >> shift) & 0xFF);
  std::ofstream(PathOf("huge.png"), std::ios::binary) << file;
  try {
    LoadPng(PathOf("huge.png"));
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    // The message says what the limit is.
    EXPECT_STREQ(e.what(), "PNG of 70000 x 70000 pixels is too large: a picture may have at most 67,108,864 pixels "
                           "(8192 x 8192)");
  }
  // A tool that reduces photos raises the limit while it decodes them, and only then.
  {
    // The higher limit lasts as long as this object. 70000 x 70000 is 4,900,000,000 pixels, so the
    // file is still refused, now with the other limit in the message.
    TPictureLimitScope larger(kMaxJpegPixels);
    EXPECT_EQ(PictureLimit(), kMaxJpegPixels);
    try {
      LoadPng(PathOf("huge.png"));
      FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("at most 268,435,456 pixels (16384 x 16384)"), std::string::npos)
          << e.what();
    }
  }
  // Leaving the block, even after a load that threw, must have restored the usual limit.
  EXPECT_EQ(PictureLimit(), kMaxPicturePixels);
}

}  // namespace
}  // namespace saver
