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
#include "support/temp_folder.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// Shifts pick the bytes lowest first, so the result doesn't depend on the host's byte order: 54
// gives 36 00 00 00.
std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// Builds a 24-bit bitmap in memory, low colour byte first, so 0x0000FF is stored as FF 00 00,
// which is blue. Rows get no padding, so size must be a multiple of 4: at 8 a row is 24 bytes, the
// pixels 192 and the file 246.
std::string Bmp(uint32_t rgb, int size) {
  std::string pixels;
  for (int i = 0; i < size * size; ++i) pixels += std::string{char(rgb), char(rgb >> 8), char(rgb >> 16)};
  std::string bmp = "BM" + Le32(uint32_t(54 + pixels.size())) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(size)) +
                    Le32(uint32_t(size));
  // The explicit length keeps the zero bytes; without it the literal would end after its first
  // byte.
  return bmp + std::string("\x01\x00\x18\x00", 4) + Le32(0) + Le32(uint32_t(pixels.size())) + Le32(2835) +
         Le32(2835) + Le32(0) + Le32(0) + pixels;
}

// Binary mode keeps every byte as stored, for exact comparison. A file that can't be opened reads
// as an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Wallpaper : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "work");
    player = dir / "player";
    std::ofstream(player, std::ios::binary) << std::string(4096, '\x7f');
    manifest = DefaultManifest();
    manifest.Strings.Strings[kStringSaverName] = "Wall Saver";
    manifest.Fixed.Seconds = 5;
    manifest.Fixed.StartWithFirst = 1;
    manifest.Fixed.DisplayOrder = 0;
  }
  void Add(const std::string& file, const std::string& ext) {
    TManifestPicture item;
    item.File.Path = dir / file;
    item.Entry = DefaultPictureEntry();
    item.Entry.Ext = ext;
    manifest.Pictures.push_back(item);
  }
  // A full-screen run pressing F2 at `at` milliseconds.
  void Run(uint64_t at, int32_t stretch) {
    BuildSaver(manifest, player, dir / "wall.scr");
    // The key uses the saver name that SetUp puts in the manifest. The store outlives a run, so
    // each run writes its own value.
    store.OpenKey(SettingsKeyPath("Wall Saver"), true)->WriteInteger("Stretch", stretch);
    THeadlessOptions options;
    options.WorkFolder = (dir / "work").string();
    // A fresh platform for each run starts with an empty wallpaper list, so a loop can expect
    // exactly one entry every time.
    platform = std::make_unique<THeadlessPlatform>(options);
    platform->Services().Settings = &store;
    platform->Desktop.WallpaperPath = (dir / "Screen Saver Wallpaper.bmp").string();
    // The virtual clock starts at 1000, so 500 presses the key at 1500.
    platform->PressKey(1000 + at, VK_F2);
    TRandom random;
    RunSaver(platform->Services(), TStartInfo{(dir / "wall.scr").string(), "wall.scr", {"/s"}}, random);
  }
  fs::path WallpaperFile() const { return dir / "Screen Saver Wallpaper.bmp"; }

  testing::TTempFolder folder{"wallpaper-"};
  // Initialised from folder, which must therefore stay declared above it.
  fs::path dir = folder.Path(), player;
  TManifest manifest;
  // Declared before the platform, which holds a pointer to it, and so destroyed after it.
  TMemorySettingsStore store;
  std::unique_ptr<THeadlessPlatform> platform;
};

TEST_F(Wallpaper, ABitmapIsCopiedAndOnlyStretchOneStretches) {
  std::ofstream(dir / "blue.bmp", std::ios::binary) << Bmp(0x0000FF, 8);
  Add("blue.bmp", ".bmp");
  for (int32_t stretch : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(stretch);
    Run(500, stretch);
    ASSERT_EQ(platform->Desktop.Wallpapers.size(), 1u);
    EXPECT_EQ(platform->Desktop.Wallpapers[0].File, WallpaperFile().string());
    EXPECT_EQ(platform->Desktop.Wallpapers[0].Stretched, stretch == 1);
    // Equal bytes show a plain copy, not a re-encoded picture.
    EXPECT_EQ(ReadAll(WallpaperFile()), Bmp(0x0000FF, 8));
    // The work file went, and so did the saver (F2's key up ends it).
    EXPECT_FALSE(fs::exists(dir / "work" / "SSWIMG.bmp"));
    EXPECT_TRUE(platform->Loop.Terminated());
  }
}

TEST_F(Wallpaper, AJpegIsConvertedAtItsOwnSize) {
  fs::copy_file(fs::path(SAVER_TEST_DATA_DIR) / "package" / "example" / "picture02.jpg", dir / "photo.jpg");
  Add("photo.jpg", ".jpg");
  const TBitmap32 photo = LoadPicture((dir / "photo.jpg").string());
  // Content already at the target path must be replaced, not kept or appended to.
  std::ofstream(WallpaperFile(), std::ios::binary) << "an older wallpaper";
  Run(500, 0);
  ASSERT_EQ(platform->Desktop.Wallpapers.size(), 1u);
  const TBitmap32 saved = LoadPicture(WallpaperFile().string());
  EXPECT_EQ(saved.Width(), photo.Width());
  EXPECT_EQ(saved.Height(), photo.Height());
  // The mask drops the alpha byte, so just the colours are compared.
  EXPECT_EQ(saved.Pixel(photo.Width() / 2, photo.Height() / 2) & 0xFFFFFF,
            photo.Pixel(photo.Width() / 2, photo.Height() / 2) & 0xFFFFFF);
  EXPECT_EQ(ReadAll(WallpaperFile()).substr(0, 2), "BM");
}

TEST_F(Wallpaper, NothingHappensWhileAVideoIsOnScreen) {
  // An AVI header the headless player knows: ten seconds.
  std::string avih = Le32(40000) + std::string(12, '\0') + Le32(250) + std::string(12, '\0') + Le32(64) + Le32(48) +
                     std::string(16, '\0');
  // Each size counts the bytes after it: 56 for avih, 68 for the hdrl list, 80 for the RIFF body.
  std::string hdrl = "hdrlavih" + Le32(uint32_t(avih.size())) + avih;
  std::string riff = "AVI LIST" + Le32(uint32_t(hdrl.size())) + hdrl;
  std::ofstream(dir / "clip.avi", std::ios::binary) << "RIFF" << Le32(uint32_t(riff.size())) << riff;
  Add("clip.avi", ".avi");
  Run(500, 1);
  EXPECT_TRUE(platform->Desktop.Wallpapers.empty());
  // The folder is new for each test, so a file here could come only from this run.
  EXPECT_FALSE(fs::exists(WallpaperFile()));
}

}  // namespace
}  // namespace saver
