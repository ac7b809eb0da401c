// The configuration panel on GTK 3 in the real player under a private Xvfb, driven as a user
// would with xdotool: the seconds typed, an exit condition unticked, the effects chosen with a
// click that plays the preview, the playlist editor's files added through the file chooser, and
// what closing writes to the settings file. Screenshots of every page are kept to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e_support.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kScreenW = 1024, kScreenH = 768;

// Places in the panel, from its top-left corner, as GTK lays it out with the Debian fonts.
struct TPlace {
  int32_t X, Y;
};
constexpr TPlace kTabGeneral{56, 28}, kTabPosition{139, 28}, kTabEffects{219, 28}, kTabSound{294, 28},
    kTabBehavior{375, 28};
constexpr TPlace kFirstEffectBox{37, 92}, kFirstEffectName{114, 91}, kSelectNone{360, 136}, kPreview{360, 221};
constexpr TPlace kEditPlaylist{347, 181};
// In the playlist editor, from its top-left corner.
constexpr TPlace kEditorAdd{420, 25};

class PanelOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(Home() / "red.png", 64, 48, 0xFFFF0000u);
    // A second of silence as the built-in melody.
    std::ofstream(Home() / "m.wav", std::ios::binary)
        << std::string("RIFF\x24\x1f\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\x1f\0\0", 44)
        << std::string(7936, '\x80');
    BuildSaver(Home(), R"(strings = ["Panel Saver"]
[fixed]
Seconds = 5
AllowOwnPlaylist = 1

[[pictures]]
file = "red.png"

[[music]]
file = "m.wav"
)", Saver());
  }
  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }

  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path Saver() const { return Home() / "panel.scr"; }
  std::filesystem::path SettingsFile() const { return Home() / "config" / "lumivane" / "settings"; }
  std::string Settings() const {
    std::ifstream in(SettingsFile());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Waits for a window of that title and takes its top-left corner.
  bool FindWindow(const std::string& title = "Panel Saver") {
    return PollUntil(10s, [&] {
      const std::string command = "DISPLAY=" + X.Display() + " xdotool search --name '^" + title +
                                  "$' getwindowgeometry --shell 2>/dev/null";
      std::FILE* pipe = popen(command.c_str(), "r");
      if (!pipe) return false;
      char line[256];
      bool x = false, y = false;
      while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "X=%d", &FOrigin.X) == 1) x = true;
        if (std::sscanf(line, "Y=%d", &FOrigin.Y) == 1) y = true;
      }
      pclose(pipe);
      return x && y && FOrigin.X > 0;
    });
  }
  // Whether a window of that exact title exists; with `focus`, the pointer goes into it and it
  // takes the keyboard (there is no window manager to give it).
  bool WindowTitled(const std::string& title, bool focus = false) {
    std::string command = "DISPLAY=" + X.Display() + " xdotool search --name '^" + title + "$'";
    if (focus) command += " windowfocus --sync %1 mousemove --window %1 40 40";
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  void Click(TPlace p) {
    FScreen.Xdotool({"mousemove", std::to_string(FOrigin.X + p.X), std::to_string(FOrigin.Y + p.Y), "click", "1"});
    std::this_thread::sleep_for(300ms);
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      FScreen.Xdotool({"key", key});
      std::this_thread::sleep_for(150ms);
    }
  }
  void Type(const std::string& text) { FScreen.Xdotool({"type", "--delay", "30", text}); }
  // The panel as it looks now, kept for a person to look at.
  TBitmap32 KeepShot(const std::string& name) {
    TBitmap32 shot = FScreen.Shot();
    const std::filesystem::path folder = std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "screenshots";
    std::filesystem::create_directories(folder);
    Keep(shot, folder / ("panel-" + name + ".png"));
    return shot;
  }
  TColor32 At(const TBitmap32& shot, TPlace p) { return shot.Pixel(FOrigin.X + p.X, FOrigin.Y + p.Y); }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
  TPlace FOrigin{0, 0};
};

TEST_F(PanelOnXvfb, TheUsersChoicesAreWrittenWhenThePanelCloses) {
  TChild saver({Saver().string(), "/c"}, IsolatedEnv(X, Home()));
  ASSERT_TRUE(FindWindow()) << "no panel";
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "written before the panel closed";
  KeepShot("general");

  // The seconds, through the label's accelerator.
  Keys({"alt+d", "ctrl+a"});
  Type("12");
  Keys({"Tab"});
  Click(kTabPosition);
  KeepShot("position");

  // Effects: none, then the first one ticked; a click on it plays the preview towards the other
  // sample picture.
  Click(kTabEffects);
  const TColor32 before = At(KeepShot("effects"), kPreview);
  Click(kSelectNone);
  Click(kFirstEffectBox);
  Click(kFirstEffectName);
  std::this_thread::sleep_for(1500ms);
  const TColor32 after = At(KeepShot("effects-preview"), kPreview);
  EXPECT_NE(before & 0xFFFFFF, after & 0xFFFFFF) << "the preview did not change: " << Hex(before);

  Click(kTabSound);
  KeepShot("sound");
  // Exit conditions: the mouse move unticked by its accelerator.
  Click(kTabBehavior);
  Keys({"alt+m"});
  KeepShot("behavior");
  Click(kTabGeneral);

  Keys({"Escape"});
  const std::optional<int> status = saver.WaitFor(5s);
  ASSERT_TRUE(status) << "the panel did not close";
  EXPECT_EQ(*status, 0);
  const std::string settings = Settings();
  EXPECT_NE(settings.find("\"Seconds\"=dword:12"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"ExitMouseMove\"=dword:0"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"Effect\"=\"\\x01\""), std::string::npos) << settings;
}

TEST_F(PanelOnXvfb, ThePlaylistEditorsFilesComeBackAndAreStored) {
  std::ofstream(Home() / "one.wav") << "x";
  std::ofstream(Home() / "two.mid") << "x";
  TChild saver({Saver().string(), "/c"}, IsolatedEnv(X, Home()));
  ASSERT_TRUE(FindWindow()) << "no panel";
  Click(kTabSound);
  Click(kEditPlaylist);
  ASSERT_TRUE(PollUntil(5s, [&] { return WindowTitled("My Playlist", true); })) << "no playlist editor";
  ASSERT_TRUE(FindWindow("My Playlist"));
  for (const char* file : {"one.wav", "two.mid"}) {
    Click(kEditorAdd);
    ASSERT_TRUE(PollUntil(5s, [&] { return WindowTitled("Add", true); })) << "no file chooser";
    std::this_thread::sleep_for(500ms);
    Keys({"ctrl+l"});
    Type((Home() / file).string());
    std::this_thread::sleep_for(500ms);
    Keys({"Return"});
    ASSERT_TRUE(PollUntil(5s, [&] { return !WindowTitled("Add"); }));
    ASSERT_TRUE(WindowTitled("My Playlist", true));
  }
  KeepShot("playlist-editor");
  Keys({"Escape"});
  ASSERT_TRUE(PollUntil(5s, [&] { return !WindowTitled("My Playlist"); }));
  ASSERT_TRUE(WindowTitled("Panel Saver", true));
  // Saved when the editor closed, before the panel does.
  const std::string settings = Settings();
  EXPECT_NE(settings.find("\"item0\"=\"" + (Home() / "one.wav").string() + "\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"item1\"=\"" + (Home() / "two.mid").string() + "\""), std::string::npos) << settings;
  Keys({"Escape"});
  ASSERT_TRUE(saver.WaitFor(5s));
}

TEST_F(PanelOnXvfb, APackagesTranslationsRenameTheControls) {
  BuildSaver(Home(), R"(strings = ["Panel Saver", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
  "Other\r\nClose=Nein\r\nScreen Saver\r\nClose=Schliessen\r\n&Mute sounds=&Stumm\r\nGeneral=Allgemein\r\n"]
[fixed]
Seconds = 5

[[pictures]]
file = "red.png"
)", Saver());
  // The panel's accessibility tree, as a screen reader reads it, on a private session bus.
  const std::filesystem::path tree = Home() / "tree.txt";
  const std::string script = "/usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 0.5; '" +
                             Saver().string() + "' /c & saver=$!; /usr/bin/python3 '" + SAVER_SOURCE_DIR +
                             "/tests/e2e/atspi_tree.py' 'Panel Saver' > '" + tree.string() +
                             "'; status=$?; xdotool key Escape; wait $saver; exit $status";
  TEnvironment env = IsolatedEnv(X, Home());
  env["NO_AT_BRIDGE"] = "";
  ASSERT_EQ(RunProgram({"dbus-run-session", "--", "sh", "-c", script}, env), 0) << "no accessible panel";
  std::ifstream in(tree);
  const std::string nodes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(nodes.find("check box|Stumm\n"), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("push button|Schliessen\n"), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("page tab|Allgemein\n"), std::string::npos) << nodes;
  EXPECT_EQ(nodes.find("Nein"), std::string::npos) << "a line of another section was used";
  // What has no translation keeps its designed caption.
  EXPECT_NE(nodes.find("page tab|Effects\n"), std::string::npos) << nodes;
}

}  // namespace
}  // namespace saver::e2e
