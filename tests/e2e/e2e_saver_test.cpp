// The real player under a private Xvfb, as a user meets it: a saver built with saverkit from a
// small manifest, started with the screen-saver command line or by a screen locker, driven with
// xdotool and checked by the colours of xwd screenshots. What the Windows player must do alike
// is played from the scenarios of saver_scenarios.h.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "e2e_support.h"
#include "saver_scenarios.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kScreenW = 640, kScreenH = 480;
// Windows colour values (0x00BBGGRR) in the manifest, the same colours as pixels on screen.
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u,
                   kMagenta = 0xFFFF00FFu;

// Two pictures over a plain green background: a red 200 x 100 picture fitted proportionally (size
// mode 0: 640 x 320 at y 80 on a 640 x 480 screen), then a blue 100 x 100 picture centred at its own
// size (size mode 4: x 270..370, y 190..290), one second each, shown in order.
std::string Manifest(const std::string& fixedExtra = "", const std::string& extraItems = "") {
  return R"(strings = ["E2E Saver", "1.0", "", "", "", "", "", "", "", "", "", "", "", "", "", "", [1]]
)" + extraItems + R"(
[fixed]
Seconds = 1
DisplayOrder = 0
StartWithFirst = 1
EffectSpeed = 10
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
)" + fixedExtra + R"(
[[pictures]]
file = "red.png"
SizeMode = 0

[[pictures]]
file = "blue.png"
SizeMode = 4
)";
}

class SaverOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(Home() / "red.png", 200, 100, kRed);
    WritePicture(Home() / "blue.png", 100, 100, kBlue);
  }

  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }

  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path Saver() const { return Home() / "e2e.scr"; }
  TEnvironment Env() const { return IsolatedEnv(X, Home()); }

  TChild Start(const std::vector<std::string>& args, TEnvironment extraEnv = {}) {
    std::vector<std::string> argv{Saver().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    TEnvironment env = Env();
    for (auto& [name, value] : extraEnv) env[name] = value;
    return TChild(argv, env);
  }

  TBitmap32 Shot(std::optional<uint64_t> window = std::nullopt) { return FScreen.Shot(window); }
  bool WaitForColour(int32_t x, int32_t y, uint32_t colour, std::chrono::milliseconds timeout,
                     std::optional<uint64_t> window = std::nullopt) {
    return FScreen.WaitForColour(x, y, colour, timeout, window);
  }
  void Xdotool(const std::vector<std::string>& args) { FScreen.Xdotool(args); }

  void ExpectPixel(const TBitmap32& shot, int32_t x, int32_t y, uint32_t colour) {
    ASSERT_LT(x, shot.Width());
    ASSERT_LT(y, shot.Height());
    EXPECT_TRUE(Near(shot.Pixel(x, y), colour))
        << "at (" << x << ", " << y << "): " << Hex(shot.Pixel(x, y)) << ", expected " << Hex(colour);
  }

  void ExpectNoItemWorkFiles() {
    EXPECT_EQ(FilesStartingWith(WorkFolderOf(Home()), {"SSIMG", "SSESND", "SSSND"}), std::vector<std::string>{});
  }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
};

// The scenarios that the Windows player plays too (saver_scenarios.h), on the Linux player.
class SaverScenarioOnXvfb : public SaverOnXvfb,
                            public ISaverDriver,
                            public ::testing::WithParamInterface<TSaverScenario> {
 protected:
  std::chrono::milliseconds Time(TWait wait) const override {
    switch (wait) {
      case TWait::Picture:
        return 10s;
      case TWait::Follow:
        return 5s;
      case TWait::Quiet:
        return 700ms;
      case TWait::EndAfterInput:
        return 1000ms;
      case TWait::End:
        return 2000ms;
    }
    return 10s;
  }
  void WriteBitmap(const std::string& file, int32_t w, int32_t h, uint32_t colour) override {
    WriteBitmapFile(Home() / file, w, h, colour);
  }
  void Build(const std::string& extraItems) override {
    BuildSaver(Home(), Manifest("", extraItems), SaverOnXvfb::Saver());
  }
  // Its pixels are known: see ExpectFirstPicture.
  void PrepareFirstPicture() override {}
  void Damage(int64_t bytes) override {
    const std::filesystem::path file = SaverOnXvfb::Saver();
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - uint64_t(bytes));
  }
  void Start(const std::vector<std::string>& args) override { FSaver.emplace(SaverOnXvfb::Start(args)); }
  void StartPreview() override {
    char id[32];
    std::snprintf(id, sizeof id, "%llu", static_cast<unsigned long long>(FHost->Id()));
    Start({"/p", id});
  }
  TChild& Saver() override { return *FSaver; }
  TBitmap32 Shot() override { return SaverOnXvfb::Shot(); }
  void Xdotool(const std::vector<std::string>& args) override { SaverOnXvfb::Xdotool(args); }

  // The first picture appears at once, fitted proportionally over the background.
  void ExpectFirstPicture() override {
    ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture";
    TBitmap32 first = SaverOnXvfb::Shot();
    ExpectPixel(first, 320, 40, kGreen);
    ExpectPixel(first, 320, 78, kGreen);
    ExpectPixel(first, 320, 82, kRed);
    ExpectPixel(first, 2, 240, kRed);
    ExpectPixel(first, 637, 240, kRed);
    ExpectPixel(first, 320, 398, kRed);
    ExpectPixel(first, 320, 402, kGreen);
  }
  void ExpectNoItemWorkFiles() override { SaverOnXvfb::ExpectNoItemWorkFiles(); }

  // The message box: a light window in the middle of the screen until it is answered.
  void AnswerPackageMessage() override {
    ASSERT_TRUE(WaitForColour(kScreenW / 2, kScreenH / 2, 0xFFF0F0F0u, Time(TWait::Picture))) << "no message on screen";
    EXPECT_FALSE(Saver().WaitFor(Time(TWait::Quiet))) << "the message did not wait for an answer";
    SaverOnXvfb::Xdotool({"key", "Return"});
  }

  void OpenHost(int32_t w, int32_t h) override { FHost = std::make_unique<THostWindow>(X, w, h); }
  // The preview picture stretched over the whole host window (white where nothing is drawn).
  void ExpectPreviewFills(int32_t w, int32_t h, std::chrono::milliseconds within) override {
    ASSERT_TRUE(PollUntil(within, [&] {
      const TBitmap32 shot = SaverOnXvfb::Shot(FHost->Id());
      return shot.Width() == w && shot.Height() == h && Near(shot.Pixel(w / 2, h / 2), kYellow) &&
             Near(shot.Pixel(w - 2, h - 2), kYellow);
    })) << "the preview does not fill its host window of " << w << " x " << h;
    const TBitmap32 shot = SaverOnXvfb::Shot(FHost->Id());
    ExpectPixel(shot, 1, 1, kYellow);
    ExpectPixel(shot, w / 2, h / 2, kYellow);
    ExpectPixel(shot, w - 2, h - 2, kYellow);
  }
  void ResizeHost(int32_t w, int32_t h) override { FHost->Resize(w, h); }
  void CloseHost() override { FHost->Destroy(); }
  // The host window is this test's own: CloseHost destroyed it.
  void ExpectHostEnded() override {}

  std::optional<TChild> FSaver;
  std::unique_ptr<THostWindow> FHost;
};

TEST_P(SaverScenarioOnXvfb, Plays) { PlayScenario(*this, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenarios, SaverScenarioOnXvfb, ::testing::ValuesIn(SaverScenarios()),
                         [](const ::testing::TestParamInfo<TSaverScenario>& scenario) { return scenario.param.Name; });

TEST_F(SaverOnXvfb, WithoutExitOnMouseMoveOnlyEscapeEndsIt) {
  BuildSaver(Home(), Manifest("ExitMouseMove = 0\nExitMouseButton = 0\nExitKeyboard = 0\nExitESC = 1\n"), Saver());
  TChild saver = Start({"/s"});
  ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture";

  Xdotool({"mousemove_relative", "--", "60", "40"});
  Xdotool({"click", "1"});
  Xdotool({"key", "a"});
  EXPECT_FALSE(saver.WaitFor(1500ms)) << "a mouse move, click or key other than Escape ended the saver";

  Xdotool({"key", "Escape"});
  const std::optional<int> status = saver.WaitFor(1000ms);
  ASSERT_TRUE(status) << "the saver still runs a second after Escape";
  EXPECT_EQ(*status, 0);
  ExpectNoItemWorkFiles();
}

// A saver with an exit address (text 11) opens it through the desktop's opener when a key ends it.
TEST_F(SaverOnXvfb, AKeyEndsTheSaverAndTheExitAddressIsOpened) {
  const std::string address = "https://example.org/thanks";
  std::string manifest = Manifest();
  // Texts 2 to 15 are empty in the manifest: text 11 becomes the address.
  std::string empties, texts;
  for (int i = 2; i <= 15; ++i) {
    empties += R"("", )";
    texts += i == 11 ? "\"" + address + "\", " : std::string(R"("", )");
  }
  const size_t at = manifest.find(empties);
  ASSERT_NE(at, std::string::npos);
  manifest.replace(at, empties.size(), texts);
  BuildSaver(Home(), manifest, Saver());

  // An opener of our own first on the path records what it was asked to open.
  const std::filesystem::path bin = Home() / "bin", opened = Home() / "opened.txt";
  std::filesystem::create_directories(bin);
  {
    std::ofstream opener(bin / "xdg-open");
    opener << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  TChild saver = Start({"/s"}, {{"PATH", bin.string() + ":" + std::getenv("PATH")}});
  ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture";

  Xdotool({"key", "a"});
  const std::optional<int> status = saver.WaitFor(2000ms);
  ASSERT_TRUE(status) << "the saver still runs after a key";
  EXPECT_EQ(*status, 0);
  ASSERT_TRUE(PollUntil(5s, [&] { return std::filesystem::exists(opened); })) << "nothing was opened";
  std::ifstream in(opened);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, address);
}

TEST_F(SaverOnXvfb, ExitBannerShowsUntilClosedAndNoWorkFileStays) {
  WritePicture(Home() / "banner.png", 120, 80, kMagenta);
  WritePicture(Home() / "logo.png", 20, 20, kYellow);
  WritePicture(Home() / "background.png", 16, 16, kGreen);
  BuildSaver(Home(),
             Manifest("LogoPosition = 4\n", "exit_banner = \"banner.png\"\nlogo = \"logo.png\"\n"
                                            "background = \"background.png\"\n"),
             Saver());
  TChild saver = Start({"/s"});
  ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture";

  Xdotool({"mousemove_relative", "--", "30", "0"});
  // The banner: 120 x 80, centred, with the close glyph 8 pixels from its top and right edges.
  const int32_t left = (kScreenW - 120) / 2, top = (kScreenH - 80) / 2;
  ASSERT_TRUE(PollUntil(5s, [&] {
    TBitmap32 shot = Shot();
    return Near(shot.Pixel(left + 10, top + 40), kMagenta) && Near(shot.Pixel(left + 110, top + 70), kMagenta);
  })) << "no exit banner";
  TBitmap32 banner = Shot();
  const int32_t glyphLeft = left + 120 - 8 - 21, glyphTop = top + 8;
  EXPECT_FALSE(Near(banner.Pixel(glyphLeft + 1, glyphTop + 1), kMagenta)) << "no close glyph";
  EXPECT_TRUE(Near(banner.Pixel(glyphLeft - 1, glyphTop + 1), kMagenta));
  EXPECT_TRUE(saver.Running()) << "the banner is modal: the program waits for it";

  Xdotool({"mousemove", std::to_string(glyphLeft + 10), std::to_string(glyphTop + 10)});
  Xdotool({"click", "1"});
  const std::optional<int> status = saver.WaitFor(2000ms);
  ASSERT_TRUE(status) << "the close glyph did not close the banner";
  EXPECT_EQ(*status, 0);
  ExpectNoItemWorkFiles();
  // The banner's, the logo's and the background's work files went too, with the run's folder.
  EXPECT_EQ(FilesStartingWith(WorkFolderOf(Home()), {"SSEB", "SSLG", "SSBG"}), std::vector<std::string>{});
  EXPECT_TRUE(RunFolders(Home()).empty());
}

// Two savers at once (a screen locker runs one per monitor) each work in a folder of their own,
// so neither removes the other's items; both folders go when their savers end.
TEST_F(SaverOnXvfb, TwoSaversAtOnceEachKeepTheirOwnWorkFiles) {
  BuildSaver(Home(), Manifest(), Saver());
  TChild first = Start({"/s"});
  TChild second = Start({"/s"});
  ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture";
  ASSERT_TRUE(PollUntil(5s, [&] { return RunFolders(Home()).size() == 2; }))
      << "the two savers do not work in folders of their own";
  // Both go on to their second picture, and stay with it.
  ASSERT_TRUE(WaitForColour(320, 240, kBlue, 10s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(Near(Shot().Pixel(320, 240), kBlue));
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(second.Running());
  first.Signal(SIGTERM);
  second.Signal(SIGTERM);
  EXPECT_EQ(first.WaitFor(5s), 0);
  EXPECT_EQ(second.WaitFor(5s), 0);
  EXPECT_TRUE(RunFolders(Home()).empty());
  EXPECT_FALSE(std::filesystem::exists(WorkFolderOf(Home())));
}

// The X server going away mid-show (the session ended) ends the saver as a close does: status 0
// and no work file left, where Xlib's own handler would end it with status 1 and leave them.
TEST_F(SaverOnXvfb, ADisplayThatGoesAwayEndsTheSaverWithNothingLeft) {
  BuildSaver(Home(), Manifest("", "logo = \"blue.png\"\n"), Saver());
  auto display = std::make_unique<TXvfb>(kScreenW, kScreenH);
  TChild saver({Saver().string(), "/s"}, IsolatedEnv(*display, Home()));
  ASSERT_TRUE(PollUntil(10s, [&] { return Near(Screenshot(*display).Pixel(320, 240), kRed); })) << "no first picture";
  ASSERT_EQ(RunFolders(Home()).size(), 1u);
  display.reset();
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the saver outlived its display";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(RunFolders(Home()).empty());
  EXPECT_EQ(FilesStartingWith(Home() / "tmp", {"SS"}), std::vector<std::string>{});
}

// How XScreenSaver may start a display program: with -window-id, with -root and the window in
// XSCREENSAVER_WINDOW, with the window in XSCREENSAVER_WINDOW alone, or with -root alone (the
// root window itself).
struct TLockerLaunch {
  const char* Name;
  bool WindowIdArgument;
  bool RootArgument;
  bool WindowInEnvironment;
  int Signal;
};

class ScreenLocker : public SaverOnXvfb, public ::testing::WithParamInterface<TLockerLaunch> {};

TEST_P(ScreenLocker, RunsTheSaverInItsWindowAndEndsItWithASignal) {
  const TLockerLaunch& launch = GetParam();
  // A package that would open an address and show a banner at a user's exit: neither may happen
  // when the locker ends the saver (a modal banner would keep the process alive).
  WritePicture(Home() / "banner.png", 120, 80, kMagenta);
  BuildSaver(Home(), Manifest("", "exit_banner = \"banner.png\"\n"), Saver());
  THostWindow host(X, 320, 240);
  char id[32];
  std::snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(host.Id()));
  std::vector<std::string> args;
  TEnvironment env;
  if (launch.WindowIdArgument) args = {"-window-id", id};
  if (launch.RootArgument) args = {"-root"};
  if (launch.WindowInEnvironment) env["XSCREENSAVER_WINDOW"] = id;
  TChild saver = Start(args, env);

  if (launch.WindowIdArgument || launch.WindowInEnvironment) {
    // The full-screen saver at the window's size: the red picture is 320 x 160 at y 40.
    ASSERT_TRUE(WaitForColour(160, 120, kRed, 10s, host.Id())) << "no picture in the locker's window";
    TBitmap32 shot = Shot(host.Id());
    ExpectPixel(shot, 160, 20, kGreen);
    ExpectPixel(shot, 160, 45, kRed);
    ExpectPixel(shot, 318, 120, kRed);
    ExpectPixel(shot, 160, 218, kGreen);
  } else {
    // On the root window, at the screen's size (seen around the test's window at 20, 20).
    ASSERT_TRUE(WaitForColour(600, 240, kRed, 10s)) << "no picture on the root window";
    TBitmap32 shot = Shot();
    ExpectPixel(shot, 600, 40, kGreen);
    ExpectPixel(shot, 600, 85, kRed);
    ExpectPixel(shot, 600, 395, kRed);
    ExpectPixel(shot, 600, 440, kGreen);
  }

  // Input belongs to the locker: a mouse move over the window does not end the saver.
  Xdotool({"mousemove", "100", "100"});
  Xdotool({"mousemove", "200", "200"});
  EXPECT_FALSE(saver.WaitFor(700ms)) << "input ended a saver that runs inside a locker's window";

  saver.Signal(launch.Signal);
  const std::optional<int> status = saver.WaitFor(1000ms);
  ASSERT_TRUE(status) << "the saver still runs a second after the signal";
  EXPECT_EQ(*status, 0);
  ExpectNoItemWorkFiles();
  EXPECT_TRUE(FilesStartingWith(WorkFolderOf(Home()), {"SSEB"}).empty()) << "the exit banner was extracted";
}

INSTANTIATE_TEST_SUITE_P(Launches, ScreenLocker,
                         ::testing::Values(TLockerLaunch{"WindowId", true, false, false, SIGTERM},
                                           TLockerLaunch{"RootWithEnvironment", false, true, true, SIGINT},
                                           TLockerLaunch{"EnvironmentAlone", false, false, true, SIGTERM},
                                           TLockerLaunch{"Root", false, true, false, SIGTERM}),
                         [](const ::testing::TestParamInfo<TLockerLaunch>& launch) { return launch.param.Name; });

TEST_F(SaverOnXvfb, APreviewForAWindowThatDoesNotExistEndsAtOnce) {
  BuildSaver(Home(), Manifest(), Saver());
  TChild saver = Start({"/p", "0x7ffffff0"});
  const std::optional<int> status = saver.WaitFor(1000ms);
  ASSERT_TRUE(status) << "the preview still waits a second later";
  EXPECT_EQ(*status, 1);
}

TEST_F(SaverOnXvfb, WithoutADisplayTheSaverSaysSoAndFails) {
  BuildSaver(Home(), Manifest(), Saver());
  TEnvironment env = Env();
  env["DISPLAY"] = "";
  EXPECT_EQ(RunProgram({Saver().string(), "/s"}, env), 1);
  env["DISPLAY"] = ":999999";
  EXPECT_EQ(RunProgram({Saver().string(), "/s"}, env), 1);
  // Password mode needs no window.
  EXPECT_EQ(RunProgram({Saver().string(), "/a", "0"}, env), 0);
}

}  // namespace
}  // namespace saver::e2e
