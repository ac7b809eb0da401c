// Which extensions have a reader, and how an unknown one is refused.
#include <gtest/gtest.h>

#include "backends/codecs/png_file.h"
#include "picture_fixtures.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

TEST(PictureReaderTest, AcceptsTheExtensionsOfItsReaders) {
  struct TCase {
    const char* Ext;
    bool Accepted;
  };
  // Case and a leading dot make no difference, but the whole extension has to match: jpgx is
  // refused although it starts with jpg. The empty string is refused too.
  const TCase cases[] = {
      {"bmp", true},  {".BMP", true}, {"rle", true},   {"dib", true},  {"ico", true},
      {"jpg", true},  {"JPEG", true}, {".jpe", true},  {"jfif", true}, {"png", true},
      {"tif", true},  {"TIFF", true}, {"fax", true},   {"gif", true},  {"wmf", true},
      {".EMF", true}, {"swf", false}, {"", false},     {"jpgx", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsPictureExtension(c.Ext), c.Accepted) << c.Ext;
}

class PictureDispatchTest : public PictureTest {};

TEST_F(PictureDispatchTest, UnknownExtensionsAreUndecodablePictures) {
  // A good bitmap under a name no reader takes.
  TDibSpec s;
  s.Width = 1;
  s.Height = 1;
  // PadRows adds one zero byte, since BMP rows are stored in multiples of 4. The bytes are blue,
  // green, red, so {1, 2, 3} reads back as Color32(3, 2, 1).
  s.Pixels = PadRows({{1, 2, 3}});
  // The second name has no extension at all. The same bytes load below as a.bmp, so the refusal
  // rests on the name alone.
  for (const char* name : {"a.swf", "a"})
    EXPECT_THROW(LoadPicture(Write(name, BmpFile(s))), TPictureError) << name;
  EXPECT_EQ(LoadPicture(Write("a.bmp", BmpFile(s))).Pixel(0, 0), Color32(3, 2, 1));
}

TEST_F(PictureDispatchTest, MetafilesAreLeftToTheWindowsPlayer) {
  // Whatever the bytes, the metafile reader here declines with its reason.
  TDibSpec s;
  s.Width = 1;
  s.Height = 1;
  s.Pixels = PadRows({{1, 2, 3}});
  for (const char* name : {"a.wmf", "a.EMF"}) {
    try {
      LoadPicture(Write(name, BmpFile(s)));
      // ADD_FAILURE records the failure and goes on, where FAIL would leave the test before the
      // second name was tried.
      ADD_FAILURE() << name << " was decoded";
    } catch (const TPictureError& error) {
      EXPECT_NE(std::string(error.what()).find("Windows player only"), std::string::npos) << error.what();
    }
  }
}

TEST_F(PictureDispatchTest, TheExtensionNotTheContentChoosesTheReader) {
  SavePng(MakeBitmap(1, 1, {kWhite32}), PathOf("a.png"));
  const TBytes png = ReadBytes(PathOf("a.png"));
  // The bytes are a complete PNG, so only a choice made by content could load them under these
  // names.
  EXPECT_THROW(LoadPicture(Write("png.jpg", png)), TPictureError);
  EXPECT_THROW(LoadPicture(Write("png.bmp", png)), TPictureError);
  EXPECT_EQ(LoadPicture(Write("b.PNG", png)).Pixel(0, 0), kWhite32);
}

}  // namespace
}  // namespace saver::testing
