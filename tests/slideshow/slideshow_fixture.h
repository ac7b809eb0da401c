/*
 * Generates small one-colour PNG and GIF files, packs them into a saver and runs that saver's
 * window in-process on a virtual clock, so that tests can tell which item is on screen by its
 * colour. A test changes the manifest, hooks, monitors or fonts first and then calls Start, which
 * builds the package from them and opens the window. From there RunFor advances the time and Shown
 * reads the middle of the canvas back as an item number. The platform, its windows and the saver
 * window live until TearDown or until the test resets them.
 */
#pragma once
// A saver built from small generated pictures, run on the headless back end.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ss_window.h"
#include "backends/codecs/png_file.h"
#include "backends/headless/headless_platform.h"
#include "package/package_writer.h"
#include "support/temp_folder.h"
#include "transitions/trans_engine.h"

namespace saver::testing {

namespace fs = std::filesystem;

// Distinct, easily told apart colours for pictures 0, 1, 2, ...
inline TColor32 ItemColour(int i) {
  static const TColor32 colours[] = {Color32(200, 30, 30),  Color32(30, 200, 30),
                                     Color32(30, 30, 200),  Color32(200, 200, 30),
                                     Color32(200, 30, 200), Color32(30, 200, 200)};
  // Colours repeat after six, so item 6 looks like item 0.
  return colours[i % 6];
}

inline void WritePng(const fs::path& path, int w, int h, TColor32 colour) {
  TBitmap32 b(w, h);
  b.Clear(colour);
  SavePng(b, path.string());
}

// A GIF of `colours.size()` full frames (one colour each) with the given delays (hundredths).
inline void WriteGif(const fs::path& path, int w, int h, const std::vector<TColor32>& colours,
                     const std::vector<int>& delays, bool loop) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  // On failure this leaves only WriteGif; the calling test carries on.
  ASSERT_NE(gif, nullptr);
  // Colour f sits at palette index f, which leaves room for at most eight distinct frames.
  // GifMakeMapObject needs a power of two as its size.
  GifColorType palette[8] = {};
  for (size_t i = 0; i < colours.size() && i < 8; ++i)
    palette[i] = GifColorType{RedComponent(colours[i]), GreenComponent(colours[i]),
                              BlueComponent(colours[i])};
  ColorMapObject* map = GifMakeMapObject(8, palette);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  // The looping block has to come before the first frame. Its data is the sub-block number 1 and a
  // 16-bit repeat count, where 0 means forever.
  if (loop) {
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    const unsigned char params[3] = {1, 0, 0};
    EGifPutExtensionBlock(gif, 3, params);
    EGifPutExtensionTrailer(gif);
  }
  std::vector<GifPixelType> row(static_cast<size_t>(w));
  for (size_t f = 0; f < colours.size(); ++f) {
    // Each frame reads its own delay, so `delays` needs at least as many entries as `colours`.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, delays[f], NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::fill(row.begin(), row.end(), GifPixelType(f));
    for (int y = 0; y < h; ++y) EGifPutLine(gif, row.data(), w);
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
}

class SlideshowFixture : public ::testing::Test {
 public:
  void SetUp() override {
    folder = std::make_unique<TTempFolder>("slideshow-");
    dir = folder->Path();
    fs::create_directories(dir / "work");
    player = dir / "player";
    std::ofstream(player, std::ios::binary) << std::string(512, '\x7f');
    manifest = DefaultManifest();
    manifest.Strings.Strings[0] = "Test Saver";
    manifest.Fixed.Seconds = 5;
    manifest.Fixed.BackColor1 = 0x000000;
    manifest.Fixed.BackColor2 = 0x000000;
  }
  void TearDown() override {
    // The window was built on the platform's services, so it goes first. Some tests call TearDown
    // and SetUp midway; monitors, fonts, hooks and the store keep their values across that.
    window.reset();
    platform.reset();
    folder.reset();
  }

  // Adds n pictures of 40 x 30 in the colours of ItemColour.
  void AddPictures(int n) {
    for (int i = 0; i < n; ++i) {
      // File name and colour both follow the item's index in the manifest: after one picture and
      // one broken file, the next is p2.png in colour 2.
      fs::path file = dir / ("p" + std::to_string(manifest.Pictures.size()) + ".png");
      WritePng(file, 40, 30, ItemColour(int(manifest.Pictures.size())));
      AddFile(file, ".png");
    }
  }
  TSCPictureEntry& AddFile(const fs::path& file, const std::string& ext) {
    TManifestPicture p;
    p.File.Path = file;
    p.Entry = DefaultPictureEntry();
    p.Entry.Ext = ext;
    // The file must already be fully written, because its size is recorded here.
    p.Entry.Size = int32_t(fs::file_size(file));
    manifest.Pictures.push_back(p);
    return manifest.Pictures.back().Entry;
  }

  // Builds the saver and starts it (FormCreate) on a 160 x 120 screen.
  void Start(std::vector<std::string> args = {"/s"}, std::string invoked = "saver.scr") {
    // Before a second Start, reset the window and then the platform; otherwise assigning the new
    // platform destroys the old one under a window still using it.
    fs::path program = dir / "saver.scr";
    BuildSaver(manifest, player, program);
    THeadlessOptions options;
    options.Monitors = monitors;
    options.Fonts = fonts;
    options.WorkFolder = (dir / "work").string();
    platform = std::make_unique<THeadlessPlatform>(options);
    // The store belongs to the fixture, so settings written between two starts reach the second
    // one.
    platform->Services().Settings = &store;
    window = std::make_unique<TSSWindow>(platform->Services(),
                                         TStartInfo{program.string(), invoked, args}, random, hooks);
    window->FormCreate();
    // FormCreate may already have ended the loop, in which case nothing is shown.
    if (!platform->Loop.Terminated()) {
      platform->Windows.Main().Show();
      window->FormShow();
    }
  }

  uint64_t Now() { return platform->Clock.NowMs(); }
  void RunFor(uint64_t ms) { platform->Loop.RunUntil(Now() + ms); }
  // The item whose colour the screen's centre shows, or -1.
  int Shown() {
    const TBitmap32& canvas = platform->Windows.Main().Surface().Canvas();
    if (canvas.Empty()) return -1;
    // Alpha is forced to opaque because ItemColour's values are opaque and the comparison covers
    // all 32 bits.
    TColor32 c = canvas.Pixel(canvas.Width() / 2, canvas.Height() / 2) | 0xFF000000u;
    for (int i = 0; i < 6; ++i)
      if (c == ItemColour(i)) return i;
    return -1;
  }
  bool Closed() { return window->Closed(); }

  std::unique_ptr<TTempFolder> folder;
  fs::path dir, player;
  TManifest manifest;
  TSaverHooks hooks;
  TMemorySettingsStore store;
  // The fixed seed makes random orders repeat from run to run.
  TRandom random{11};
  std::vector<TRect> monitors{TRect{0, 0, 160, 120}};
  bool fonts = false;  // captions need the font engine
  std::unique_ptr<THeadlessPlatform> platform;
  std::unique_ptr<TSSWindow> window;
};

}  // namespace saver::testing
