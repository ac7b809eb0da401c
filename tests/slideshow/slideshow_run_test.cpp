// The slideshow run on the headless back end: orders and timing, exits, skipped items, GIF
// animation, overlays.
#include "../pictures/picture_fixtures.h"
#include "slideshow_fixture.h"

#include <functional>
#include <set>

#include "backends/codecs/png_file.h"
#include "package/package_records.h"
#include "settings/settings.h"

namespace saver::testing {
namespace {

// The item on screen after each display time, starting with the first.
std::vector<int> Sequence(SlideshowFixture& f, int count, uint64_t step = 5000) {
  std::vector<int> shown{f.Shown()};
  for (int i = 1; i < count; ++i) {
    f.RunFor(step);
    shown.push_back(f.Shown());
  }
  return shown;
}

class RunTest : public SlideshowFixture {
 protected:
  RunTest* Self() { return this; }
};

TEST_F(RunTest, SequentialOrderShowsEveryItemInTurnAtTheDisplayTime) {
  AddPictures(3);
  Start();
  EXPECT_EQ(Sequence(*this, 7), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(RunTest, AnItemsOwnDurationReplacesTheDisplayTime) {
  AddPictures(2);
  manifest.Pictures[0].Entry.Duration = 12;
  Start();
  EXPECT_EQ(Shown(), 0);
  RunFor(11000);
  EXPECT_EQ(Shown(), 0);
  RunFor(1100);
  EXPECT_EQ(Shown(), 1);
  RunFor(5000);
  EXPECT_EQ(Shown(), 0);
}

// Seconds and durations become milliseconds: values whose product leaves 32 bits must not wrap to
// a short (or negative) display time.
TEST_F(RunTest, DisplayTimesBeyondThirtyTwoBitsOfMillisecondsStayLong) {
  struct Case {
    const char* name;
    int32_t seconds, duration;
  };
  for (const Case& c : {Case{"Seconds", 4294968, 0}, Case{"Duration", 5, 4294968},
                        Case{"Largest", INT32_MAX, INT32_MAX}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddPictures(2);
    manifest.Fixed.Seconds = c.seconds;
    manifest.Pictures[0].Entry.Duration = c.duration;
    Start();
    EXPECT_EQ(Shown(), 0);
    RunFor(3600 * 1000);
    EXPECT_EQ(Shown(), 0);
  }
}

TEST_F(RunTest, RandomOrderShowsEachItemOncePerRound) {
  AddPictures(3);
  manifest.Fixed.DisplayOrder = 1;
  Start();
  std::vector<int> seq = Sequence(*this, 12);
  for (int round = 0; round < 4; ++round) {
    std::set<int> items(seq.begin() + round * 3, seq.begin() + round * 3 + 3);
    EXPECT_EQ(items, (std::set<int>{0, 1, 2})) << "round " << round;
    if (round > 0) {
      EXPECT_NE(seq[size_t(round * 3)], seq[size_t(round * 3 - 1)]);
    }
  }
}

TEST_F(RunTest, ShuffleRepeatsOneOrder) {
  AddPictures(4);
  manifest.Fixed.DisplayOrder = 2;
  Start();
  std::vector<int> seq = Sequence(*this, 12);
  EXPECT_EQ(std::set<int>(seq.begin(), seq.begin() + 4), (std::set<int>{0, 1, 2, 3}));
  for (size_t i = 4; i < seq.size(); ++i) EXPECT_EQ(seq[i], seq[i - 4]);
}

TEST_F(RunTest, StartWithFirstShowsItemZeroOnlyFirst) {
  AddPictures(3);
  manifest.Fixed.DisplayOrder = 1;
  manifest.Fixed.StartWithFirst = 1;
  Start();
  std::vector<int> seq = Sequence(*this, 10);
  EXPECT_EQ(seq[0], 0);
  for (size_t i = 1; i < seq.size(); ++i) EXPECT_NE(seq[i], 0);
}

TEST_F(RunTest, AnItemThatCannotBeDecodedIsSkipped) {
  AddPictures(1);
  fs::path bad = dir / "bad.png";
  std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  AddFile(bad, ".png");
  AddPictures(1);  // item 2, in colour 2
  Start();
  EXPECT_EQ(Shown(), 0);
  RunFor(5000);
  EXPECT_EQ(Shown(), 0) << "the previous picture stays";
  RunFor(5000);
  EXPECT_EQ(Shown(), 2);
  EXPECT_FALSE(Closed());
  // The work files of the items are gone.
  for (const auto& entry : fs::directory_iterator(dir / "work"))
    EXPECT_NE(entry.path().filename().string().rfind("SSIMG", 0), 0u) << entry.path();
}

TEST_F(RunTest, APackageWithoutPicturesShowsTheBackgroundQuietly) {
  manifest.Fixed.BackColor1 = 0x0000FF;  // red in the package's colour order
  manifest.Fixed.BackColor2 = 0x0000FF;
  Start();
  RunFor(20000);
  EXPECT_TRUE(platform->Dialogs.Shown.empty());
  EXPECT_FALSE(Closed());
  EXPECT_FALSE(window->Show->Timer.Enabled());
}

struct ExitCase {
  const char* name;
  bool mouseMove, mouseButton, keyboard, esc;
  std::function<void(THeadlessPlatform&, uint64_t)> input;
  bool closes;
};

TEST_F(RunTest, ExitConditions) {
  const TPoint start{50, 50};
  const std::vector<ExitCase> cases = {
      {"mouse moved by 5", true, true, true, false,
       [&](THeadlessPlatform& p, uint64_t t) { p.MoveMouse(t, {55, 45}); }, false},
      {"mouse moved by 6", true, true, true, false,
       [&](THeadlessPlatform& p, uint64_t t) { p.MoveMouse(t, {56, 50}); }, true},
      {"mouse moved with the condition off", false, true, true, false,
       [&](THeadlessPlatform& p, uint64_t t) { p.MoveMouse(t, {90, 90}); }, false},
      {"button", false, true, false, false,
       [&](THeadlessPlatform& p, uint64_t t) { p.Click(t, WM_RBUTTONDOWN); }, true},
      {"button with the condition off", true, false, true, false,
       [&](THeadlessPlatform& p, uint64_t t) { p.Click(t); }, false},
      {"any key", false, false, true, false,
       [&](THeadlessPlatform& p, uint64_t t) { p.PressKey(t, 'A'); }, true},
      {"a key when only Escape counts", false, false, false, true,
       [&](THeadlessPlatform& p, uint64_t t) { p.PressKey(t, 'A'); }, false},
      {"Escape when only Escape counts", false, false, false, true,
       [&](THeadlessPlatform& p, uint64_t t) { p.PressKey(t, VK_ESCAPE); }, true},
      {"F1 when only Escape counts", false, false, false, true,
       [&](THeadlessPlatform& p, uint64_t t) { p.PressKey(t, VK_F1); }, false},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    manifest = DefaultManifest();
    manifest.Pictures.clear();
    AddPictures(2);
    manifest.Fixed.ExitMouseMove = c.mouseMove;
    manifest.Fixed.ExitMouseButton = c.mouseButton;
    manifest.Fixed.ExitKeyboard = c.keyboard;
    manifest.Fixed.ExitESC = c.esc;
    window.reset();
    platform.reset();
    monitors = {TRect{0, 0, 160, 120}};
    // The cursor rests at `start` when the window appears.
    THeadlessOptions unused;
    (void)unused;
    Start();
    platform->Windows.Cursor = start;
    window->FormShow();
    c.input(*platform, Now() + 100);
    RunFor(1000);
    EXPECT_EQ(Closed(), c.closes);
    if (!c.closes && !c.mouseMove && c.name[0] == 'm') {
      EXPECT_TRUE(window->CursorShown);
    }
  }
}

TEST_F(RunTest, F1EndsTheSaverAndOpensItsAddress) {
  AddPictures(2);
  manifest.Strings.Strings[kStringF1Address] = "https://example.org/f1";
  manifest.Strings.Strings[kStringExitAddress] = "https://example.org/exit";
  Start();
  platform->PressKey(Now() + 100, VK_F1);
  RunFor(1000);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(platform->Shell.Opened, (std::vector<std::string>{"https://example.org/f1"}));
}

TEST_F(RunTest, AKeyEndsTheSaverAndOpensTheExitAddress) {
  // The exit address is the package's own from the start; F1 without an address of its own
  // keeps it.
  struct TCase {
    const char* Name;
    uint32_t Key;
  };
  for (const TCase& c : {TCase{"a plain key", 'A'}, TCase{"F1 without its own address", VK_F1}}) {
    SCOPED_TRACE(c.Name);
    manifest.Pictures.clear();
    AddPictures(2);
    manifest.Strings.Strings[kStringF1Address] = "";
    manifest.Strings.Strings[kStringExitAddress] = "https://example.org/exit";
    Start();
    platform->PressKey(Now() + 100, c.Key);
    RunFor(1000);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(platform->Shell.Opened, (std::vector<std::string>{"https://example.org/exit"}));
    window.reset();
    platform.reset();
  }
}

TEST_F(RunTest, F2SetsTheWallpaperOnKeyDownAndEndsOnKeyUp) {
  AddPictures(2);
  int wallpapers = 0;
  bool closedAtWallpaper = true;
  hooks.SetCurrentImageAsWallpaper = [&] {
    ++wallpapers;
    closedAtWallpaper = Closed();
  };
  Start();
  platform->PressKey(Now() + 100, VK_F2);
  RunFor(1000);
  EXPECT_EQ(wallpapers, 1);
  EXPECT_FALSE(closedAtWallpaper);
  EXPECT_TRUE(Closed());
}

TEST_F(RunTest, ARefusedPasswordKeepsTheShowRunning) {
  AddPictures(2);
  Start();
  platform->Password.Enabled = true;
  platform->Password.Answers = {false, false};  // refused at key down and at key up
  platform->PressKey(Now() + 100, 'A');
  RunFor(1000);
  EXPECT_FALSE(Closed());
  EXPECT_EQ(platform->Password.Checks, 2) << "key down and key up each ask";
  EXPECT_TRUE(window->Show->Timer.Enabled());
  RunFor(5000);
  EXPECT_EQ(Shown(), 1);
}

TEST_F(RunTest, ALoopingGifAnimatesWithEachFramesDelay) {
  fs::path gif = dir / "anim.gif";
  const std::vector<TColor32> colours = {ItemColour(0), ItemColour(1), ItemColour(2)};
  WriteGif(gif, 40, 30, colours, {10, 20, 30}, true);
  AddFile(gif, ".GIF");
  Start();
  uint64_t t0 = Now();
  EXPECT_EQ(Shown(), 0);
  std::vector<std::pair<uint64_t, int>> changes;
  int last = Shown();
  for (uint64_t t = 1; t <= 1300; ++t) {
    platform->Loop.RunUntil(t0 + t);
    int now = Shown();
    if (now != last) changes.emplace_back(t, now);
    last = now;
  }
  // Frame 0 again 1 ms after the start, then frame 1 after frame 1's own delay (200 ms), frame 2
  // after 300 ms, frame 0 after 100 ms, and so on.
  const std::vector<std::pair<uint64_t, int>> expected = {
      {201, 1}, {501, 2}, {601, 0}, {801, 1}, {1101, 2}, {1201, 0}};
  EXPECT_EQ(changes, expected);
}

// Where a caption's letters are: the box around the white pixels of the frame, and whether dark
// shadow pixels sit below and right of them.
struct TInk {
  TRect Box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool Shadow = false;
  bool Empty() const { return Box.Left > Box.Right; }
};
TInk FindInk(const TBitmap32& frame) {
  TInk ink;
  const auto white = [](TColor32 p) { return (p & 0xFFFFFF) == 0xFFFFFF; };
  for (int32_t y = 0; y < frame.Height(); ++y)
    for (int32_t x = 0; x < frame.Width(); ++x) {
      if (!white(frame.Pixel(x, y))) continue;
      ink.Box = TRect{std::min(ink.Box.Left, x), std::min(ink.Box.Top, y), std::max(ink.Box.Right, x + 1),
                      std::max(ink.Box.Bottom, y + 1)};
      if (x + 1 < frame.Width() && y + 1 < frame.Height() && (frame.Pixel(x + 1, y + 1) & 0xFFFFFF) < 0x404040)
        ink.Shadow = true;
    }
  return ink;
}

TEST_F(RunTest, ACaptionGivenOnlyItsTextIsReadableAndSizeZeroIsTheDefaultHeight) {
  struct TCase {
    const char* Name;
    int32_t Size;  // -1: the manifest's default
    int32_t MinHeight, MaxHeight;
  };
  for (const TCase& c : {TCase{"Defaults", -1, 20, 40}, TCase{"SizeZero", 0, 8, 16},
                         TCase{"LargerThanTheScreen", 20000, 120, 240}}) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    monitors = {TRect{0, 0, 320, 240}};
    fonts = true;
    AddPictures(1);
    manifest.Pictures[0].Entry.CaptionText = "Hello";
    if (c.Size >= 0) manifest.Pictures[0].Entry.CaptionSize = c.Size;
    Start();
    const TInk ink = FindInk(platform->Windows.Main().Surface().Canvas());
    ASSERT_FALSE(ink.Empty()) << "no caption";
    EXPECT_GE(ink.Box.Height(), c.MinHeight);
    EXPECT_LE(ink.Box.Height(), c.MaxHeight);
    if (c.Size == -1) {
      // White letters, centred, clear of the bottom edge by the margin (their shadow: below).
      EXPECT_LE(std::abs(ink.Box.Left - (320 - ink.Box.Right)), 4);
      EXPECT_LE(ink.Box.Bottom, 240 - 32);
      EXPECT_GE(ink.Box.Bottom, 240 - 32 - 12);
    }
  }
}

// What lies around a caption's letters on a plain picture of colour `picture`: how many pixels of
// the letters' box are neither white nor the picture (smoothed edges, shadow), how many distinct
// darker shades there are below and around the letters (a soft shadow has many, a hard one one),
// and whether each white pixel's neighbour one right and down is black where it is not white.
struct TCaptionLook {
  int32_t Blended = 0;
  size_t DarkShades = 0;
  int32_t DarkPixels = 0;
  bool HardShadow = true;
};
TCaptionLook LookAtCaption(const TBitmap32& frame, const TRect& box, TColor32 picture) {
  TCaptionLook look;
  std::set<uint32_t> shades;
  const uint32_t pictureLight = (picture >> 16 & 0xFF) + (picture >> 8 & 0xFF) + (picture & 0xFF);
  for (int32_t y = std::max(0, box.Top - 6); y < std::min(frame.Height(), box.Bottom + 6); ++y)
    for (int32_t x = std::max(0, box.Left - 6); x < std::min(frame.Width(), box.Right + 6); ++x) {
      const TColor32 p = frame.Pixel(x, y) & 0xFFFFFF;
      const bool inBox = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
      if (inBox && p != 0xFFFFFF && p != (picture & 0xFFFFFF)) ++look.Blended;
      const uint32_t light = (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
      if (light * 10 < pictureLight * 7) {
        shades.insert(p);
        ++look.DarkPixels;
      }
      if (p == 0xFFFFFF && x + 1 < frame.Width() && y + 1 < frame.Height()) {
        const TColor32 q = frame.Pixel(x + 1, y + 1) & 0xFFFFFF;
        if (q != 0xFFFFFF && q != 0) look.HardShadow = false;
      }
    }
  look.DarkShades = shades.size();
  return look;
}

TEST_F(RunTest, TheDefaultCaptionIsSmoothedWithASoftShadowThatALightPictureShows) {
  struct TCase {
    const char* Name;
    int32_t Shadow, MultiLine;  // -1: the manifest's default
  };
  const TColor32 light = Color32(240, 232, 190);
  for (const TCase& c : {TCase{"Defaults", -1, -1}, TCase{"HardAsStoredBefore", 1, 0}}) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    monitors = {TRect{0, 0, 320, 240}};
    fonts = true;
    const fs::path file = dir / "light.png";
    WritePng(file, 40, 30, light);
    TSCPictureEntry& entry = AddFile(file, ".png");
    entry.SizeMode = 1;
    entry.CaptionText = "Hello";
    if (c.Shadow >= 0) entry.CaptionShadow = c.Shadow;
    if (c.MultiLine >= 0) entry.CaptionMultiLine = c.MultiLine;
    Start();
    const TBitmap32& canvas = platform->Windows.Main().Surface().Canvas();
    const TInk ink = FindInk(canvas);
    ASSERT_FALSE(ink.Empty()) << "no caption";
    const TCaptionLook look = LookAtCaption(canvas, ink.Box, light);
    if (c.Shadow == -1) {
      // Smoothed letters, and a shadow of many shades around them, darkening the light picture.
      EXPECT_GT(look.Blended, 200);
      EXPECT_GE(look.DarkShades, 20u);
      EXPECT_GT(look.DarkPixels, 300);
      EXPECT_FALSE(look.HardShadow);
    } else {
      // As a saver stored before: plain letters, each with its black copy one pixel right and down.
      EXPECT_TRUE(look.HardShadow);
      EXPECT_EQ(look.DarkShades, 1u);
    }
  }
}

TEST_F(RunTest, TheLogoSitsAtItsAnchor) {
  AddPictures(1);
  fs::path logo = dir / "logo.png";
  WritePng(logo, 10, 6, Color32(255, 255, 255));
  manifest.Logo.Path = logo;
  manifest.Fixed.LogoExt = ".png";
  manifest.Fixed.LogoPosition = 4;
  manifest.Fixed.LogoMarginX = 2;
  manifest.Fixed.LogoMarginY = 3;
  manifest.Fixed.LogoTransparentColor = kColorNone;
  Start();
  const TBitmap32& canvas = platform->Windows.Main().Surface().Canvas();
  // 160 - 10 - 2 = 148, 120 - 6 - 3 = 111.
  EXPECT_EQ(canvas.Pixel(148, 111), Color32(255, 255, 255));
  EXPECT_EQ(canvas.Pixel(157, 116), Color32(255, 255, 255));
  EXPECT_NE(canvas.Pixel(147, 111), Color32(255, 255, 255));
  EXPECT_NE(canvas.Pixel(158, 116), Color32(255, 255, 255));
  EXPECT_NE(canvas.Pixel(148, 117), Color32(255, 255, 255));
}

TEST_F(RunTest, AMaskHidesWhereItIsBlack) {
  AddPictures(1);
  fs::path mask = dir / "mask.png";
  TBitmap32 m(40, 30);
  m.Clear(kWhite32);
  m.FillRect(TRect{0, 0, 20, 30}, kBlack32);  // the left half hides
  SavePng(m, mask.string());
  TManifestMask entry;
  entry.File.Path = mask;
  entry.Entry.MaskFormat = 1;
  manifest.Masks.push_back(entry);
  manifest.Pictures[0].Entry.MaskIndex = 0;
  manifest.Fixed.BackColor1 = 0x00FF00;  // green background in the package's order
  manifest.Fixed.BackColor2 = 0x00FF00;
  Start();
  const TBitmap32& canvas = platform->Windows.Main().Surface().Canvas();
  EXPECT_EQ(canvas.Pixel(20, 60) | 0xFF000000u, Color32(0, 255, 0)) << "background shows";
  EXPECT_EQ(canvas.Pixel(140, 60) | 0xFF000000u, ItemColour(0)) << "picture shows";
}

}  // namespace
}  // namespace saver::testing

namespace saver::testing {
namespace {

TEST_F(RunTest, AKeyDuringATransitionStopsMediaAtOnceAndClosesAfterIt) {
  AddPictures(2);
  manifest.Strings.Strings[kStringEffectSelection] = std::string(1, char(1));  // a slide
  manifest.Fixed.EffectSpeed = 1;  // 160 steps of 9 ms on the 160-pixel screen
  fs::path banner = dir / "banner.png";
  WritePng(banner, 20, 10, Color32(1, 2, 3));
  manifest.ExitBanner.Path = banner;
  manifest.Fixed.ExitBannerExt = ".png";
  int mediaStops = 0;
  bool runningAtFirstStop = false, closedAtFirstStop = true;
  hooks.StopMedia = [&] {
    if (mediaStops++ == 0) {
      runningAtFirstStop = window->Engine.TransRunning;
      closedAtFirstStop = Closed();
    }
  };
  Start();
  RunFor(5000);  // the second picture's transition starts now
  ASSERT_TRUE(window->Engine.TransRunning);
  platform->PressKey(Now() + 200, 'A');
  RunFor(3000);
  EXPECT_GE(mediaStops, 1);
  EXPECT_TRUE(runningAtFirstStop) << "the media stop while the transition runs";
  EXPECT_FALSE(closedAtFirstStop) << "the close waits for the transition's end";
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(window->Engine.TransRunning);
  EXPECT_EQ(platform->Dialogs.ExitBanners.size(), 1u) << "the banner once";
  EXPECT_TRUE(platform->Loop.Terminated());
}

TEST_F(RunTest, EveryCloseDuringATransitionEndsItBeforeASurfaceGoes) {
  // The second picture's transition runs on the second monitor's form; whoever closes the saver,
  // no copy of the transition may reach a surface after the form that owns it is gone.
  struct TCase {
    const char* Name;
    std::function<void(RunTest&)> Close;
  };
  const TCase cases[] = {
      {"the screen locker", [](RunTest& t) { t.window->CloseFromHost(); }},
      {"the window manager", [](RunTest& t) { t.platform->Windows.Main().Close(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    manifest.Pictures.clear();
    AddPictures(2);
    manifest.Strings.Strings[kStringEffectSelection] = std::string(1, char(1));
    manifest.Fixed.EffectSpeed = 1;
    monitors = {TRect{0, 0, 160, 120}, TRect{160, 0, 320, 120}};
    Start();
    ASSERT_EQ(platform->Windows.Forms.size(), 1u);
    int lateCopies = 0;
    window->Engine.Observers.OnCopy = [&](const TTransCopy&) {
      if (platform->Windows.Forms.empty()) ++lateCopies;
    };
    RunFor(5000);
    ASSERT_TRUE(window->Engine.TransRunning);
    ASSERT_EQ(window->Show->DisplaySurface, &window->SecondScreen->Surface());
    platform->Loop.Post([&] { c.Close(*this); });
    RunFor(3000);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(platform->Windows.Forms.empty());
    EXPECT_FALSE(window->Engine.TransRunning);
    EXPECT_EQ(lateCopies, 0);
    window.reset();
    platform.reset();
  }
}

TEST_F(RunTest, TransitionsPlayBetweenPicturesAndEndOnTheNewPicture) {
  AddPictures(3);
  manifest.Strings.Strings[kStringEffectSelection] = std::string("\x01\x17\x41\x47\x73", 5);
  manifest.Fixed.EffectSpeed = 6;
  Start();
  std::vector<int> seq;
  for (int i = 0; i < 6; ++i) {
    while (window->Engine.TransRunning) RunFor(10);
    seq.push_back(Shown());
    RunFor(5000);
  }
  // Each display time starts when the transition has ended, so the show drifts by the
  // transitions' length; with 160-pixel frames at speed 6 that is 24 steps of 9 ms each.
  EXPECT_EQ(seq[0], 0);
  for (int s : seq) EXPECT_NE(s, -1) << "a finished transition leaves a whole picture";
}

}  // namespace
}  // namespace saver::testing

namespace saver::testing {
namespace {

TEST_F(RunTest, AGifFrameWithoutADelayShowsForATenthOfASecond) {
  fs::path gif = dir / "nodelay.gif";
  WriteGif(gif, 40, 30, {ItemColour(0), ItemColour(1)}, {0, 0}, true);
  AddFile(gif, ".gif");
  Start();
  uint64_t t0 = Now();
  std::vector<std::pair<uint64_t, int>> changes;
  int last = Shown();
  for (uint64_t t = 1; t <= 450; ++t) {
    platform->Loop.RunUntil(t0 + t);
    if (Shown() != last) changes.emplace_back(t, last = Shown());
  }
  const std::vector<std::pair<uint64_t, int>> expected = {{101, 1}, {201, 0}, {301, 1}, {401, 0}};
  EXPECT_EQ(changes, expected);
}

TEST_F(RunTest, PicturesShownAtTheirOwnSizeAreDecodedInFull) {
  // A large JPEG in mode 2 (do not change size) must not come from a reduced decode: stripes
  // two pixels wide survive only a full decode.
  fs::path file = dir / "big.jpg";
  TBitmap32 b(400, 300);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) b.SetPixel(x, y, ((x / 2) & 1) ? kWhite32 : kBlack32);
  WriteJpeg(file.string(), b, 100, 1);
  AddFile(file, ".jpg").SizeMode = 2;
  Start();
  const TBitmap32& canvas = platform->Windows.Main().Surface().Canvas();
  // The 160 x 120 screen shows the middle of the picture, pixel for pixel: x = 80 shows the
  // picture's column 200 (white stripe starts at even multiples of 2 where (x / 2) is odd).
  int contrast = 0;
  for (int32_t x = 70; x < 90; ++x)
    contrast = std::max(contrast, std::abs(int(GreenComponent(canvas.Pixel(x, 60))) -
                                           int(GreenComponent(canvas.Pixel(x + 2, 60)))));
  EXPECT_GT(contrast, 200);
}

}  // namespace
}  // namespace saver::testing

namespace saver::testing {
namespace {

// The colour at the centre of a surface's canvas, as the item it belongs to (-1 for none).
int ItemAt(const ISurface& surface) {
  const TBitmap32& canvas = const_cast<ISurface&>(surface).Canvas();
  if (canvas.Empty()) return -1;
  const TColor32 c = canvas.Pixel(canvas.Width() / 2, canvas.Height() / 2) | 0xFF000000u;
  for (int i = 0; i < 6; ++i)
    if (c == ItemColour(i)) return i;
  return -1;
}

TEST_F(RunTest, WithTwoMonitorsThePicturesAlternateUnlessTwoMonitorsAreDisabled) {
  AddPictures(4);
  manifest.Fixed.DisplayOrder = 0;
  manifest.Fixed.StartWithFirst = 1;
  manifest.Strings.Strings[kStringEffectSelection] = std::string(1, char(1));
  monitors = {TRect{0, 0, 160, 120}, TRect{160, 0, 320, 120}};
  Start();
  ASSERT_TRUE(window->SecondScreen);
  EXPECT_EQ(window->SecondScreen->Bounds(), (TRect{160, 0, 320, 120}));
  ISurface& primary = platform->Windows.Main().Surface();
  ISurface& second = window->SecondScreen->Surface();
  // The first picture on both, then each next one on the other monitor than the last: what the
  // two show between transitions, each change once.
  std::vector<std::pair<int, int>> seen;
  for (int step = 0; step < 240; ++step) {
    RunFor(100);
    if (window->Engine.TransRunning) continue;
    const std::pair<int, int> now{ItemAt(primary), ItemAt(second)};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  // In order, and item 0 only at the start.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {2, 1}, {2, 3}, {1, 3}}));
  window.reset();
  platform.reset();

  // "DisableTwoMonitors": the second monitor is left alone.
  store.OpenKey(SettingsKeyPath("Test Saver"), true)->WriteBool("DisableTwoMonitors", true);
  Start();
  EXPECT_FALSE(window->SecondScreen);
  EXPECT_TRUE(platform->Windows.Forms.empty());
}

}  // namespace
}  // namespace saver::testing
