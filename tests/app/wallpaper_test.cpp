// F2 in a full-screen run on the headless back end: the picture on screen becomes the wallpaper
// file (a JPEG converted to a bitmap, a bitmap copied as it is), stretched only when "Stretch" is
// 1, the same file each time, and nothing while a video is on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "backends/headless/headless_platform.h"
#include "package/package_writer.h"
#include "pictures/picture_reader.h"
#include "settings/settings.h"
#include "support/saver_fixture.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Wallpaper : public testing::TSaverTest {
 protected:
  void SetUp() override {
    TSaverTest::SetUp();
    Manifest.Strings.Strings[kStringSaverName] = "Wall Saver";
    Manifest.Fixed.Seconds = 5;
    Manifest.Fixed.StartWithFirst = 1;
    Manifest.Fixed.DisplayOrder = 0;
  }
  void Add(const std::string& file, const std::string& ext) { AddItem(file, ext); }
  // A full-screen run pressing F2 at `at` milliseconds.
  void Run(uint64_t at, int32_t stretch) {
    Build("wall.scr");
    Store.OpenKey(SettingsKeyPath("Wall Saver"), true)->WriteInteger("Stretch", stretch);
    NewPlatform();
    Platform->Desktop.WallpaperPath = (Dir / "Screen Saver Wallpaper.bmp").string();
    Platform->PressKey(1000 + at, VK_F2);
    TRandom random;
    RunSaver(Platform->Services(), TStartInfo{(Dir / "wall.scr").string(), "wall.scr", {"/s"}}, random);
  }
  fs::path WallpaperFile() const { return Dir / "Screen Saver Wallpaper.bmp"; }

};

TEST_F(Wallpaper, ABitmapIsCopiedAndOnlyStretchOneStretches) {
  testing::WriteBytes(Dir / "blue.bmp", testing::BmpBytes(0x0000FF, 8, 8));
  Add("blue.bmp", ".bmp");
  for (int32_t stretch : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(stretch);
    Run(500, stretch);
    ASSERT_EQ(Platform->Desktop.Wallpapers.size(), 1u);
    EXPECT_EQ(Platform->Desktop.Wallpapers[0].File, WallpaperFile().string());
    EXPECT_EQ(Platform->Desktop.Wallpapers[0].Stretched, stretch == 1);
    EXPECT_EQ(ReadAll(WallpaperFile()), testing::BmpBytes(0x0000FF, 8, 8));
    // The work file went, and so did the saver (F2's key up ends it).
    EXPECT_FALSE(fs::exists(Dir / "work" / "SSWIMG.bmp"));
    EXPECT_TRUE(Platform->Loop.Terminated());
  }
}

TEST_F(Wallpaper, AJpegIsConvertedAtItsOwnSize) {
  fs::copy_file(fs::path(SAVER_TEST_DATA_DIR) / "package" / "example" / "picture02.jpg", Dir / "photo.jpg");
  Add("photo.jpg", ".jpg");
  const TBitmap32 photo = LoadPicture((Dir / "photo.jpg").string());
  std::ofstream(WallpaperFile(), std::ios::binary) << "an older wallpaper";
  Run(500, 0);
  ASSERT_EQ(Platform->Desktop.Wallpapers.size(), 1u);
  const TBitmap32 saved = LoadPicture(WallpaperFile().string());
  EXPECT_EQ(saved.Width(), photo.Width());
  EXPECT_EQ(saved.Height(), photo.Height());
  EXPECT_EQ(saved.Pixel(photo.Width() / 2, photo.Height() / 2) & 0xFFFFFF,
            photo.Pixel(photo.Width() / 2, photo.Height() / 2) & 0xFFFFFF);
  EXPECT_EQ(ReadAll(WallpaperFile()).substr(0, 2), "BM");
}

TEST_F(Wallpaper, NothingHappensWhileAVideoIsOnScreen) {
  testing::WriteBytes(Dir / "clip.avi", testing::AviHead(250, 64, 48));  // ten seconds
  Add("clip.avi", ".avi");
  Run(500, 1);
  EXPECT_TRUE(Platform->Desktop.Wallpapers.empty());
  EXPECT_FALSE(fs::exists(WallpaperFile()));
}

}  // namespace
}  // namespace saver
