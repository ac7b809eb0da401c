// Photos in the formats phones write now: saverkit build takes them and stores what every player
// reads, JPEG for opaque photos and PNG for those with transparency.
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <webp/encode.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "package/package_reader.h"
#include "pictures/picture_reader.h"
#include "saverkit_fixture.h"

namespace saver {
namespace {

using test::ReadFile;
using test::Saverkit;
using test::TRun;
using test::WriteFile;

// The sides differ, so a picture stored turned or with its sides swapped fails the size checks.
// The halves meet at x = 32, and the tests sample at x = 16 and x = 48, well away from the seam
// where a lossy encoder mixes red and blue.
constexpr int kW = 64, kH = 32;

// RGBA rows: the left half red, the right half blue; with `hole`, the top-left corner transparent.
std::vector<uint8_t> TwoHalves(bool hole) {
  // The vector starts as zeros, so the green byte p[1] needs no line of its own below.
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
      p[0] = x < kW / 2 ? 255 : 0;
      p[2] = x < kW / 2 ? 0 : 255;
      // The hole changes alpha alone: the 8 x 8 corner stays red underneath, so a reader that
      // ignores transparency would show it red.
      p[3] = hole && x < 8 && y < 8 ? 0 : 255;
    }
  return rgba;
}

std::string Webp(bool hole) {
  const std::vector<uint8_t> rgba = TwoHalves(hole);
  uint8_t* out = nullptr;
  // The picture with the hole is encoded without loss, the opaque one at quality 90. Either call
  // allocates the output itself, so the bytes are copied into the string before WebPFree releases
  // them.
  const size_t size = hole ? WebPEncodeLosslessRGBA(rgba.data(), kW, kH, kW * 4, &out)
                           : WebPEncodeRGBA(rgba.data(), kW, kH, kW * 4, 90, &out);
  std::string bytes(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  return bytes;
}

std::string Jxl() {
  const std::vector<uint8_t> rgba = TwoHalves(false);
  JxlEncoder* encoder = JxlEncoderCreate(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = kW;
  info.ysize = kH;
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  // Alpha counts as an extra channel in JPEG XL, not as a fourth colour channel, and must be
  // declared here because the pixel format below hands over four bytes a pixel.
  info.num_extra_channels = 1;
  info.alpha_bits = 8;
  // Lossless encoding needs the original colour profile kept; otherwise the encoder may convert
  // the pixels to its own colour space.
  info.uses_original_profile = JXL_TRUE;
  EXPECT_EQ(JxlEncoderSetBasicInfo(encoder, &info), JXL_ENC_SUCCESS);
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  EXPECT_EQ(JxlEncoderSetColorEncoding(encoder, &colour), JXL_ENC_SUCCESS);
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
  JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  EXPECT_EQ(JxlEncoderAddImageFrame(settings, &format, rgba.data(), rgba.size()), JXL_ENC_SUCCESS);
  // Closing the input tells the encoder that this frame is the last one, which it must know to
  // finish the file.
  JxlEncoderCloseInput(encoder);
  // One call must hold the whole file in these 65,536 bytes: were they too few, the encoder would
  // ask for more output and the check for success would fail. The call lowers `left` by what it
  // wrote, so the string is then cut to the bytes in use.
  std::string bytes(1 << 16, '\0');
  uint8_t* next = reinterpret_cast<uint8_t*>(bytes.data());
  size_t left = bytes.size();
  EXPECT_EQ(JxlEncoderProcessOutput(encoder, &next, &left), JXL_ENC_SUCCESS);
  bytes.resize(bytes.size() - left);
  JxlEncoderDestroy(encoder);
  return bytes;
}

// An AVIF or HEIC file through libheif's encoders, at high quality.
std::string Heif(heif_compression_format compression, const std::filesystem::path& path) {
  const std::vector<uint8_t> rgba = TwoHalves(false);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  EXPECT_EQ(heif_context_get_encoder_for_format(context, compression, &encoder).code, heif_error_Ok);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image* image = nullptr;
  heif_image_create(kW, kH, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image);
  heif_image_add_plane(image, heif_channel_interleaved, kW, kH, 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  // Rows are copied one at a time because libheif may pad them: `stride` can be more than the 256
  // bytes (64 x 4) that a row of pixels takes.
  for (int y = 0; y < kH; ++y) std::memcpy(plane + size_t(y) * size_t(stride), &rgba[size_t(y) * kW * 4], size_t(kW) * 4);
  EXPECT_EQ(heif_context_encode_image(context, image, encoder, nullptr, nullptr).code, heif_error_Ok);
  EXPECT_EQ(heif_context_write_to_file(context, path.string().c_str()).code, heif_error_Ok);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return ReadFile(path);
}

TEST_F(Saverkit, PhotosInNewerFormatsAreStoredAsJpegOrPng) {
  struct TCase {
    const char* Name;
    std::string File;
    std::function<std::string()> Make;
    const char* Stored;  // the extension in the package
  };
  const TCase cases[] = {
      {"WebP", "photo.webp", [] { return Webp(false); }, ".jpg"},
      {"WebP with transparency", "logo.webp", [] { return Webp(true); }, ".png"},
      {"JPEG XL", "photo.jxl", [] { return Jxl(); }, ".jpg"},
      {"AVIF", "photo.avif", [&] { return Heif(heif_compression_AV1, FDir / "made.avif"); }, ".jpg"},
      {"HEIC", "photo.HEIC", [&] { return Heif(heif_compression_HEVC, FDir / "made.heic"); }, ".jpg"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The AVIF and HEIC makers write a file of their own (made.avif, made.heic) and return its
    // bytes, which are stored here under the name the manifest uses.
    WriteFile(FDir / c.File, c.Make());
    WriteFile(FDir / "manifest.toml", "[[pictures]]\nfile = \"" + c.File + "\"\nSizeMode = 2\n");
    const TRun build = Run({"build", Path("manifest.toml"), "-o", Path("photo.scr"), "--player", Player()});
    ASSERT_EQ(build.Status, 0) << build.Err;
    const TPackage package = ReadPackage(Path("photo.scr"));
    ASSERT_EQ(package.Pictures.size(), 1u);
    EXPECT_EQ(package.Pictures[0].Ext, c.Stored);

    // What the player reads back: the same two halves, and the hole where there was one.
    std::filesystem::remove_all(FDir / "items");
    ASSERT_EQ(Run({"extract", Path("photo.scr"), Path("items")}).Status, 0);
    const TBitmap32 stored = LoadPicture((FDir / "items" / (std::string("picture-000") + c.Stored)).string());
    ASSERT_EQ(stored.Width(), kW);
    ASSERT_EQ(stored.Height(), kH);
    // The tolerance of 40 allows for two lossy steps, the sample's own encoding and the JPEG that
    // saverkit stores.
    EXPECT_TRUE(testing::Near(stored.Pixel(kW / 4, kH / 2), Color32(255, 0, 0), 40));
    EXPECT_TRUE(testing::Near(stored.Pixel(3 * kW / 4, kH / 2), Color32(0, 0, 255), 40));
    if (std::string(c.Stored) == ".png") {
      // Pixel (2, 2) lies inside the 8 x 8 hole, and alpha is the top byte of the colour.
      EXPECT_EQ(stored.Pixel(2, 2) >> 24, 0u);
    }
  }
}

TEST_F(Saverkit, ADamagedPhotoInANewerFormatIsRefusedByName) {
  const std::string webp = Webp(false);
  WriteFile(FDir / "half.webp", webp.substr(0, webp.size() / 2));
  WriteFile(FDir / "text.jxl", "not a picture at all");
  WriteFile(FDir / "text.heic", "not a picture at all");
  for (const char* file : {"half.webp", "text.jxl", "text.heic"}) {
    SCOPED_TRACE(file);
    WriteFile(FDir / "manifest.toml", std::string("[[pictures]]\nfile = \"") + file + "\"\n");
    const TRun build = Run({"build", Path("manifest.toml"), "-o", Path("photo.scr"), "--player", Player()});
    EXPECT_EQ(build.Status, 1);
    // The `file` key is on the manifest's second line, hence ":2:"; the full path follows it.
    EXPECT_NE(build.Err.find(":2: " + Path(file) + ": "), std::string::npos) << build.Err;
    EXPECT_FALSE(std::filesystem::exists(FDir / "photo.scr"));
  }
}

}  // namespace
}  // namespace saver
