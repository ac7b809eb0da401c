// F2 in the real player on a stand-in desktop (a private Xvfb, no desktop environment): the
// picture becomes the root window's background, where root-window setters leave it, and stays
// after the saver has gone; a desktop whose wallpaper tool is missing says so on stderr and gets
// the root window's background instead.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e_support.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kBlue = 0xFF0000FFu;

class DesktopOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(Home() / "blue.png", 64, 48, kBlue);
    BuildSaver(Home(), R"(strings = ["Wall Saver"]
[fixed]
Seconds = 30
Stretch = 1
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00

[[pictures]]
file = "blue.png"
SizeMode = 2
)", Saver());
  }
  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }
  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path Saver() const { return Home() / "wall.scr"; }

  // Runs the saver, presses F2 once the picture shows (its key up ends the saver) and returns
  // what the saver wrote on stderr.
  std::string PressF2(const std::string& desktop) {
    TEnvironment env = IsolatedEnv(X, Home());
    env["XDG_DATA_HOME"] = (Home() / "data").string();
    env["XDG_CURRENT_DESKTOP"] = desktop;
    const std::filesystem::path output = Home() / "output.txt";
    TChild saver({Saver().string(), "/s"}, env, false, output);
    EXPECT_TRUE(FScreen.WaitForColour(320, 240, kBlue, 10s)) << "no picture";
    FScreen.Xdotool({"key", "F2"});
    EXPECT_TRUE(saver.WaitFor(5s)) << "the saver still runs after F2's key up";
    std::ifstream in(output);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TXvfb X{640, 480};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
};

TEST_F(DesktopOnXvfb, F2MakesThePictureTheRootWindowsBackground) {
  PressF2("");
  // Stretched over the whole screen ("Stretch" 1), shown once the saver's window has gone.
  const TBitmap32 root = FScreen.Shot();
  for (const auto& [x, y] : {std::pair{1, 1}, {320, 240}, {638, 478}})
    EXPECT_TRUE(Near(root.Pixel(x, y), kBlue)) << x << "," << y << ": " << Hex(root.Pixel(x, y));
  EXPECT_TRUE(std::filesystem::exists(Home() / "data" / "lumivane" / "Screen Saver Wallpaper.bmp"));
  EXPECT_EQ(RunProgram({"sh", "-c", "xprop -root _XROOTPMAP_ID | grep -q pixmap"}, X.Env()), 0)
      << "the root pixmap is not named where other programs look";
}

TEST_F(DesktopOnXvfb, AMissingWallpaperToolIsALineOnStderrAndTheRootWindowStillChanges) {
  const std::string output = PressF2("KDE");
  EXPECT_NE(output.find("plasma-apply-wallpaperimage"), std::string::npos) << output;
  EXPECT_TRUE(Near(FScreen.Shot().Pixel(320, 240), kBlue));
}

}  // namespace
}  // namespace saver::e2e
