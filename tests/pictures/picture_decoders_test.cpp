// The formats that rest on a platform's libraries are decoded by whatever table of decoders the
// program installed, each extension by its format's decoder; without a table they are pictures
// that cannot be decoded, while our own bitmap reader needs none.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "backends/codecs/library_decoders.h"
#include "picture_fixtures.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_decoders.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

// What the recording decoders were asked, in order.
std::vector<std::string> gCalls;

// Each format's decoder gives a 2 x 1 picture of its own colour.
constexpr TColor32 kJpegColour = 0xFF102030u, kPngColour = 0xFF405060u, kTiffColour = 0xFF708090u,
                   kGifColour = 0xFFA0B0C0u, kMetafileColour = 0xFFD0E0F0u;

TBitmap32 Filled(TColor32 colour) {
  TBitmap32 picture(2, 1);
  picture.Clear(colour);
  return picture;
}

const TPictureDecoders kRecordingDecoders = {
    [](const std::string&, int32_t, int32_t, TPictureSize& fullSize) {
      gCalls.push_back("jpeg");
      fullSize = {2, 1};
      return Filled(kJpegColour);
    },
    [](const std::string&) {
      gCalls.push_back("jpeg size");
      return TPictureSize{2, 1};
    },
    [](const std::string&) {
      gCalls.push_back("png");
      return Filled(kPngColour);
    },
    [](std::span<const uint8_t>) {
      gCalls.push_back("png bytes");
      return Filled(kPngColour);
    },
    [](const std::string&) {
      gCalls.push_back("tiff");
      return Filled(kTiffColour);
    },
    [](const std::string&) {
      gCalls.push_back("tiff size");
      return TPictureSize{2, 1};
    },
    [](const std::string&) {
      gCalls.push_back("gif");
      TGifData gif;
      gif.Width = 2;
      gif.Height = 1;
      gif.Palette = {kGifColour};
      TGifFrameData frame;
      frame.Rect = TRect{0, 0, 2, 1};
      frame.Indices = {0, 0};
      gif.Frames.push_back(frame);
      return gif;
    },
    [](const std::string&) {
      gCalls.push_back("metafile");
      return Filled(kMetafileColour);
    },
};

// The bytes of a file named `name`: what the recording decoders are given is never read, but a GIF
// file's logical screen is read by our own header reader before its decoder is asked.
TBytes FileFor(const std::string& name) {
  TBytes bytes(64, 7);
  if (name.ends_with(".gif")) {
    const uint8_t screen[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0};
    std::copy(std::begin(screen), std::end(screen), bytes.begin());
  }
  return bytes;
}

class PictureDecodersTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    gCalls.clear();
  }
  // The other tests of this program read with the libraries' decoders.
  void TearDown() override {
    SetPictureDecoders(&kLibraryPictureDecoders);
    PictureTest::TearDown();
  }
};

TEST_F(PictureDecodersTest, EachExtensionReachesItsFormatsDecoderInTheInstalledTable) {
  SetPictureDecoders(&kRecordingDecoders);
  struct TCase {
    const char* Name;
    TColor32 Colour;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      // The declared size is read before the pixels, through the same table where the format's
      // header needs its decoder.
      {"a.jpg", kJpegColour, {"jpeg size", "jpeg"}},
      {"a.JFIF", kJpegColour, {"jpeg size", "jpeg"}},
      {"a.jpe", kJpegColour, {"jpeg size", "jpeg"}},
      {"a.png", kPngColour, {"png"}},
      {"a.tif", kTiffColour, {"tiff size", "tiff"}},
      {"a.fax", kTiffColour, {"tiff size", "tiff"}},
      {"a.gif", kGifColour, {"gif"}},
      {"a.emf", kMetafileColour, {"metafile"}},
      {"a.WMF", kMetafileColour, {"metafile"}},
  };
  for (const TCase& c : cases) {
    gCalls.clear();
    const TBitmap32 picture = LoadPicture(Write(c.Name, FileFor(c.Name)));
    ASSERT_EQ(picture.Width(), 2) << c.Name;
    EXPECT_EQ(picture.Pixel(1, 0), c.Colour) << c.Name;
    EXPECT_EQ(gCalls, c.Calls) << c.Name;
  }
  // The sizes without the pixels come from the same decoders.
  gCalls.clear();
  EXPECT_EQ(ReadPictureSize(Write("b.jpeg", TBytes(64, 7))).Width, 2);
  EXPECT_EQ(ReadPictureSize(Write("b.tiff", TBytes(64, 7))).Width, 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"jpeg size", "tiff size"}));
  // Every frame of an animation too.
  gCalls.clear();
  EXPECT_EQ(TGifAnimation(Write("b.gif", FileFor("b.gif"))).Frame(0).Pixel(0, 0), kGifColour);
  EXPECT_EQ(gCalls, std::vector<std::string>{"gif"});
}

TEST_F(PictureDecodersTest, WithoutDecodersOnlyOurOwnReadersRead) {
  SetPictureDecoders(nullptr);
  for (const char* name : {"a.jpg", "a.png", "a.tif", "a.gif", "a.emf"}) {
    try {
      LoadPicture(Write(name, FileFor(name)));
      ADD_FAILURE() << name << " was decoded";
    } catch (const TPictureError& error) {
      EXPECT_NE(std::string(error.what()).find("no picture decoders"), std::string::npos) << error.what();
    }
  }
  TDibSpec s;
  s.Width = 1;
  s.Height = 1;
  s.Pixels = PadRows({{1, 2, 3}});
  EXPECT_EQ(LoadPicture(Write("a.bmp", BmpFile(s))).Pixel(0, 0), Color32(3, 2, 1));
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
}  // namespace saver::testing
