// The player among other X clients, as it runs on real machines: on a bare X server (a kiosk,
// or a saver started on a display without a window manager) and under a window manager (openbox,
// with tint2 as the desktop's panel). The presentation keeps the keyboard once its control panel
// has come and gone, so Escape ends it; the full-screen window covers the desktop's panel; and a
// window manager's close ends the saver through its close sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "e2e_support.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kPanelFace = 0xFFD4D0C8u;
constexpr char kSaverName[] = "Desktop Saver";

std::string Manifest() {
  return std::string(R"(strings = [")") + kSaverName + R"("]

[fixed]
Seconds = 30
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
AllowExe = 1

[[pictures]]
file = "red.png"
SizeMode = 4
)";
}

// The number of the line `name`=... in xdotool's shell-style output ("X=12\nY=40\n...").
std::optional<int> Field(const std::string& text, const std::string& name) {
  const std::string lines = "\n" + text;
  const size_t at = lines.find("\n" + name + "=");
  int value = 0;
  if (at == std::string::npos || std::sscanf(lines.c_str() + at + name.size() + 2, "%d", &value) != 1)
    return std::nullopt;
  return value;
}

// A window id as xdotool prints it; 0 for anything else.
uint64_t Number(const std::string& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' ? value : 0;
}

// The output of a program's run, its exit status aside.
std::string OutputOf(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

enum class TDesktop { BareServer, Openbox };

std::string Name(const ::testing::TestParamInfo<TDesktop>& info) {
  return info.param == TDesktop::BareServer ? "BareXServer" : "Openbox";
}

class AmongOtherClients : public ::testing::TestWithParam<TDesktop> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Home() / "wm");
    WritePicture(Home() / "red.png", 100, 100, kRed);
    BuildSaver(Home(), Manifest(), Home() / "desktop.scr");
    if (GetParam() == TDesktop::Openbox) StartWindowManager();
  }
  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }

  const std::filesystem::path& Home() const { return FHome.Path(); }
  TEnvironment Env() const { return IsolatedEnv(X, Home()); }
  std::string Shell(const std::string& command) { return OutputOf("DISPLAY=" + X.Display() + " " + command); }

  void StartWindowManager() {
    TEnvironment env = Env();
    env["HOME"] = (Home() / "wm").string();
    env["XDG_CONFIG_HOME"] = (Home() / "wm").string();
    FWindowManager.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, env, true);
    ASSERT_TRUE(PollUntil(10s, [&] { return Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }))
        << "openbox did not start";
  }

  // The top-level window of that title, or 0.
  uint64_t WindowNamed(const std::string& title) {
    return Number(Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n 1"));
  }
  // The window that has the keyboard focus, as the server says (0 when nobody has it).
  uint64_t FocusedWindow() {
    return Number(Shell("xdotool getwindowfocus -f 2>/dev/null"));
  }

  bool PanelShown() {
    // The presentation's panel, 193 x 41, centred 20 pixels above the bottom: its face left of
    // the first button.
    const TBitmap32 shot = FScreen.Shot();
    return Near(shot.Pixel((kScreenW - 193) / 2 + 4, kScreenH - 20 - 41 + 20), kPanelFace);
  }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
  std::optional<TChild> FWindowManager;
};

TEST_P(AmongOtherClients, EscapeEndsThePresentationAfterItsControlPanelHid) {
  // A copy named *.exe is a presentation.
  std::filesystem::copy_file(Home() / "desktop.scr", Home() / "show.exe");
  TChild show({(Home() / "show.exe").string()}, Env());
  ASSERT_TRUE(FScreen.WaitForColour(kScreenW / 2, kScreenH / 2, kRed, 10s)) << "no picture";
  const uint64_t main = WindowNamed(kSaverName);
  ASSERT_NE(main, 0u);
  EXPECT_TRUE(PollUntil(5s, [&] { return FocusedWindow() == main; })) << "the show's window has no keyboard focus";

  // A move shows the panel; the panel does not take the keyboard.
  FScreen.Xdotool({"mousemove_relative", "--", "60", "-60"});
  ASSERT_TRUE(PollUntil(5s, [&] { return PanelShown(); })) << "no control panel after a move";
  EXPECT_TRUE(PollUntil(2s, [&] { return FocusedWindow() == main; })) << "the panel took the keyboard focus";

  // Five seconds after the last move it hides, and the keyboard is still the show's.
  ASSERT_TRUE(PollUntil(15s, [&] { return !PanelShown(); })) << "the control panel does not hide";
  EXPECT_TRUE(PollUntil(2s, [&] { return FocusedWindow() == main; })) << "the keyboard focus left the show's window";
  EXPECT_TRUE(show.Running()) << "the presentation ended by itself";

  FScreen.Xdotool({"key", "Escape"});
  const std::optional<int> status = show.WaitFor(5s);
  ASSERT_TRUE(status) << "Escape does not end the presentation once its panel hid";
  EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, AmongOtherClients,
                         ::testing::Values(TDesktop::BareServer, TDesktop::Openbox), Name);

// Under a window manager with a panel (tint2 at the bottom of the screen, above other windows).
class OpenboxWithPanel : public AmongOtherClients {
 protected:
  void SetUp() override {
    AmongOtherClients::SetUp();
    TEnvironment env = Env();
    env["HOME"] = (Home() / "wm").string();
    env["XDG_CONFIG_HOME"] = (Home() / "wm").string();
    FPanel.emplace(std::vector<std::string>{"tint2"}, env, true);
    // The panel's strip along the bottom edge.
    ASSERT_TRUE(PollUntil(10s, [&] {
      const std::string geometry = Shell("xdotool search --onlyvisible --class tint2 getwindowgeometry --shell 2>/dev/null");
      const std::optional<int> y = Field(geometry, "Y"), height = Field(geometry, "HEIGHT");
      if (!y || !height || *height <= 0 || *y + *height != kScreenH) return false;
      FPanelTop = *y;
      return true;
    })) << "no panel at the bottom of the screen";
    const TBitmap32 desktop = FScreen.Shot();
    ASSERT_FALSE(Near(desktop.Pixel(kScreenW / 2, kScreenH - 2), kGreen));
  }

  std::optional<TChild> FPanel;
  int32_t FPanelTop = kScreenH;
};

TEST_P(OpenboxWithPanel, TheFullScreenSaverCoversThePanelAndEndsWhenTheWindowManagerClosesIt) {
  TChild saver({(Home() / "desktop.scr").string(), "/s"}, Env());
  ASSERT_TRUE(FScreen.WaitForColour(kScreenW / 2, kScreenH / 2, kRed, 10s)) << "no picture";
  // The whole screen is the saver's, the panel's strip included.
  ASSERT_TRUE(PollUntil(5s, [&] {
    const TBitmap32 shot = FScreen.Shot();
    for (int32_t y : {0, FPanelTop, FPanelTop + (kScreenH - FPanelTop) / 2, kScreenH - 1})
      for (int32_t x : {0, 5, kScreenW / 2, kScreenW - 6, kScreenW - 1})
        if (!Near(shot.Pixel(x, y), kGreen)) return false;
    return true;
  })) << "the panel shows over the full-screen saver";

  const uint64_t window = WindowNamed(kSaverName);
  ASSERT_NE(window, 0u);
  AskWindowManagerToClose(X, window);
  const std::optional<int> status = saver.WaitFor(5s);
  ASSERT_TRUE(status) << "the saver still runs after the window manager closed it";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(FilesStartingWith(WorkFolderOf(Home()), {"SSIMG", "SSSnd", "SSSND"}), std::vector<std::string>{});
  // The desktop's panel is back.
  EXPECT_TRUE(PollUntil(5s, [&] { return !Near(FScreen.Shot().Pixel(kScreenW / 2, kScreenH - 2), kGreen); }));
}

INSTANTIATE_TEST_SUITE_P(Desktop, OpenboxWithPanel, ::testing::Values(TDesktop::Openbox), Name);

}  // namespace
}  // namespace saver::e2e
