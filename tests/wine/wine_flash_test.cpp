// Flash movies in the Windows saver under Wine, with a stand-in for the Flash control built by the
// Windows build (flash_standin.ocx: a magenta field with a black bar that moves one step per frame
// of the movie): the package carries it, the first start finds its class missing, installs it
// into the system folder, registers it and tries again, and the movie plays in the display panel
// until its last frame ends the item. A control that cannot be installed ends the start with the
// missing-control message; a Linux saver's block (the web player's files) is recognised and its
// Flash items are skipped.
#include <gtest/gtest.h>

#include <fstream>

#include "support/swf_maker.h"
#include "wine_support.h"

namespace saver::wine {
namespace {

using namespace std::chrono_literals;
using e2e::Near;
using e2e::PollUntil;

constexpr int32_t kW = TWineSession::kScreenW, kH = TWineSession::kScreenH;
constexpr uint32_t kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kMagenta = 0xFFFF00FFu;
constexpr char kClassKey[] = "HKCR\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
// A 320 x 240 movie in size mode 2: a 321 x 241 panel centred on the 1024 x 768 screen.
constexpr int32_t kMovieW = 320, kMovieH = 240;
constexpr int32_t kPanelLeft = kW / 2 - (kMovieW + 1) / 2, kPanelTop = kH / 2 - (kMovieH + 1) / 2;

class WindowsFlash : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session().SkipReason().empty()) GTEST_SKIP() << Session().SkipReason();
    Session().Share(Home());
    e2e::WritePicture(Home() / "red.png", 64, 48, kRed);
    e2e::WritePicture(Home() / "blue.png", 64, 48, kBlue);
    testing::TSwfSpec spec;
    spec.Width = kMovieW;
    spec.Height = kMovieH;
    spec.Frames = 24;
    spec.FrameRate = 12;
    const std::vector<uint8_t> movie = testing::MakeSwf(spec);
    std::ofstream(Home() / "movie.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    Uninstall();
  }
  void TearDown() override {
    FScreen.KeepLastShotOfAFailure();
    Session().WaitForIdle();
    // Nothing of this test stays in the shared prefix.
    Uninstall();
  }

  static TWineSession& Session() { return TWineSession::Get(); }
  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path SaverFile() const { return Home() / "flash.scr"; }
  std::filesystem::path InstalledControl() const {
    return Session().Prefix() / "drive_c" / "windows" / "system32" / "SWFLASH.OCX";
  }
  bool Registered() { return Session().Run({"reg", "query", kClassKey}) == std::optional<int>(0); }
  void Uninstall() {
    TWineSession::TAsAdministrator administrator(Session());
    Session().Run({"reg", "delete", kClassKey, "/f"});
    std::error_code ignored;
    std::filesystem::remove(InstalledControl(), ignored);
  }

  void Build(const std::string& flashLine, const std::vector<std::string>& options = {}) {
    const std::filesystem::path player = WindowsBin() / "saver.scr";
    ASSERT_TRUE(std::filesystem::exists(player)) << player << " is missing: build it with scripts/windows";
    e2e::WriteText(Home() / "manifest.toml", R"(strings = ["Flash Saver"]
)" + flashLine + R"(
[fixed]
Seconds = 60
DisplayOrder = 0
StartWithFirst = 1
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00

[[pictures]]
file = "red.png"
Duration = 1

[[pictures]]
file = "movie.swf"
SizeMode = 2
Duration = -1

[[pictures]]
file = "blue.png"
)");
    std::vector<std::string> argv{e2e::SaverkitPath().string(), "build", (Home() / "manifest.toml").string(),
                                  "-o", SaverFile().string(), "--player", player.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_EQ(e2e::RunProgram(argv), 0);
  }

  void Xdotool(const std::vector<std::string>& args) { FScreen.Xdotool(args); }

  // The bar's left edge on the panel's middle row; -1 when the panel shows no bar on magenta.
  int32_t BarLeft(const TBitmap32& shot) {
    const int32_t y = kPanelTop + kMovieH / 2;
    if (!Near(shot.Pixel(kPanelLeft + kMovieW / 2, kPanelTop + 3), kMagenta) &&
        !Near(shot.Pixel(kPanelLeft + 3, kPanelTop + 3), kMagenta))
      return -1;
    for (int32_t x = kPanelLeft; x <= kPanelLeft + kMovieW; ++x)
      if (Near(shot.Pixel(x, y), 0xFF000000u)) return x - kPanelLeft;
    return -1;
  }

  e2e::TTempFolder FHome;
  e2e::TScreenWatcher FScreen{Session().X(), std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "failed"};
};

TEST_F(WindowsFlash, TheControlIsInstalledFromThePackageAndPlaysTheMovieInItsPanel) {
  const std::filesystem::path standin = WindowsBin() / "flash_standin.ocx";
  ASSERT_TRUE(std::filesystem::exists(standin)) << standin << " is missing: build it with scripts/windows";
  Build("flash = \"" + standin.string() + "\"");
  ASSERT_FALSE(Registered());
  // Installing a control takes an administrator: the first start is one's.
  TWineSession::TAsAdministrator administrator(Session());
  TChild saver = Session().Start({SaverFile().string(), "/s"});
  ASSERT_TRUE(FScreen.WaitForColour(kW / 2, kH / 2, kRed, 30s)) << "no first picture";
  // The movie in its panel, over the show's background; its bar moves.
  int32_t first = -1;
  ASSERT_TRUE(PollUntil(30s, [&] { return (first = BarLeft(FScreen.Shot())) >= 0; })) << "no movie in the panel";
  const TBitmap32 shot = FScreen.Shot();
  EXPECT_TRUE(Near(shot.Pixel(kPanelLeft - 4, kH / 2), kGreen)) << e2e::Hex(shot.Pixel(kPanelLeft - 4, kH / 2));
  EXPECT_TRUE(Near(shot.Pixel(kPanelLeft + kMovieW + 5, kH / 2), kGreen));
  ASSERT_TRUE(PollUntil(10s, [&] { return BarLeft(FScreen.Shot()) > first; })) << "the bar stays at " << first;
  // The control was installed from the package and registered.
  EXPECT_TRUE(std::filesystem::exists(InstalledControl()));
  EXPECT_EQ(std::filesystem::file_size(InstalledControl()), std::filesystem::file_size(standin));
  EXPECT_TRUE(Registered());
  // Its last frame ends the item (the show's own time is a minute).
  ASSERT_TRUE(FScreen.WaitForColour(kW / 2, kH / 2, kBlue, 30s)) << "the movie's end did not end its item";
  Xdotool({"key", "Escape"});
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
}

// An ordinary user cannot install the control (the system folder is the administrator's): the
// start says it could not be registered, then that it is missing, and ends.
TEST_F(WindowsFlash, AnOrdinaryUserCannotInstallTheControlAndIsToldSo) {
  const std::filesystem::path standin = WindowsBin() / "flash_standin.ocx";
  ASSERT_TRUE(std::filesystem::exists(standin)) << standin << " is missing: build it with scripts/windows";
  Build("flash = \"" + standin.string() + "\"");
  TChild saver = Session().Start({SaverFile().string(), "/s"});
  std::string text;
  ASSERT_EQ(Session().Run({(WindowsBin() / "message_box_text.exe").string(), "Screen Saver", "60"}, &text), 0)
      << "no message box";
  EXPECT_EQ(text, "Unable to register Macromedia Shockwave Flash.");
  ASSERT_EQ(Session().Run({(WindowsBin() / "message_box_text.exe").string(), "Screen Saver", "60"}, &text), 0)
      << "no second message box";
  EXPECT_EQ(text, "Unable to find Macromedia Shockwave Flash.");
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the saver still runs after its messages";
  EXPECT_NE(*status, 0);
  EXPECT_FALSE(std::filesystem::exists(InstalledControl()));
  EXPECT_FALSE(Registered());
}

TEST_F(WindowsFlash, AControlThatCannotBeInstalledEndsTheStartWithTheMissingControlMessage) {
  // Bytes that are no library: copied, not registered, and the second try fails as the first.
  e2e::WriteText(Home() / "broken.ocx", "MZ but no library at all");
  Build("flash = \"broken.ocx\"");
  TWineSession::TAsAdministrator administrator(Session());
  TChild saver = Session().Start({SaverFile().string(), "/s"});
  std::string text;
  ASSERT_EQ(Session().Run({(WindowsBin() / "message_box_text.exe").string(), "Screen Saver", "60"}, &text), 0)
      << "no message box";
  EXPECT_EQ(text, "Unable to find Macromedia Shockwave Flash.");
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the saver still runs after its message";
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(std::filesystem::exists(InstalledControl())) << "the installer did not copy the control";
  EXPECT_FALSE(Registered());
}

TEST_F(WindowsFlash, ALinuxSaversPlayerIsRecognisedAndItsFlashItemsSkipped) {
  const std::filesystem::path webPlayer = e2e::SaverkitPath().parent_path() / "flash-player";
  if (!std::filesystem::exists(webPlayer / "ruffle.js")) GTEST_SKIP() << "no web Flash player in " << webPlayer;
  Build("", {"--flash-player", webPlayer.string()});
  TChild saver = Session().Start({SaverFile().string(), "/s"});
  ASSERT_TRUE(FScreen.WaitForColour(kW / 2, kH / 2, kRed, 30s)) << "no first picture";
  // The movie's item shows the background, then the show goes on.
  ASSERT_TRUE(FScreen.WaitForColour(kW / 2, kH / 2, kGreen, 30s)) << "the movie's item did not show the background";
  EXPECT_FALSE(std::filesystem::exists(InstalledControl())) << "the web player was installed as a control";
  Xdotool({"key", "Escape"});
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the saver stopped (a message?)";
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace saver::wine
