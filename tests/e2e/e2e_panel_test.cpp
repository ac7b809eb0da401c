// The configuration panel on GTK 3 in the real player under a private Xvfb, driven as a user
// would with xdotool, the controls found where a screen reader finds them (the accessibility
// tree on a private session bus): the seconds typed, an exit condition unticked, every radio
// group changed by clicks and keys, the effects chosen with a click that plays the preview (and a
// second click that plays it again), the playlist editor's files added through the file chooser,
// the package's Windows-1252 texts shown as text, and what closing writes to the settings file.
// Screenshots of every page are kept to look at.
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
// The effect list's first row.
constexpr char kFirstEffect[] = "Slide From Up Left";

// A node of a window's accessibility tree: its role, its name, its place on the screen and the
// states the tests look at.
struct TNode {
  std::string Role, Name;
  int32_t X = 0, Y = 0, W = 0, H = 0;
  bool Checked = false, Enabled = false, Showing = false;
};

// A private session bus with the accessibility bus on it, as a desktop session has them: the
// programs started with its environment show their accessibility trees to it.
class TAccessibility {
 public:
  TAccessibility(const TXvfb& x, const std::filesystem::path& folder) : FFolder(folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path socket = folder / "bus";
    FAddress = "unix:path=" + socket.string();
    FBus.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + FAddress}, Env(x),
                 true);
    EXPECT_TRUE(PollUntil(10s, [&] { return std::filesystem::exists(socket); })) << "no session bus";
    // The accessibility bus's socket goes in the runtime folder: a private one, not the user's.
    const std::filesystem::path runtime = folder / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    TEnvironment launcherEnv = Env(x);
    launcherEnv["XDG_RUNTIME_DIR"] = runtime.string();
    FLauncher.emplace(std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
                      launcherEnv, true);
    EXPECT_TRUE(PollUntil(10s, [&] {
      TChild ask({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                  "org.a11y.Bus.GetAddress"},
                 Env(x), true);
      return ask.WaitFor(10s) == 0;
    })) << "no accessibility bus";
  }

  // `base` with the session bus, and the toolkit's accessibility bridge on.
  TEnvironment Env(const TXvfb& x, TEnvironment base = {}) const {
    if (base.empty()) base = x.Env();
    base["DBUS_SESSION_BUS_ADDRESS"] = FAddress;
    base["NO_AT_BRIDGE"] = "";
    return base;
  }

  // The tree of the window of that title (its nodes in the order of the tree), once it has one;
  // empty when no window of that title appears within about ten seconds.
  std::vector<TNode> Tree(const TXvfb& x, const std::string& title) const {
    const std::filesystem::path out = FFolder / "tree.txt";
    TChild script({"/usr/bin/python3", std::string(SAVER_SOURCE_DIR) + "/tests/e2e/atspi_tree.py", "--places", title},
                  Env(x), false, out);
    const std::optional<int> status = script.WaitFor(30s);
    std::vector<TNode> nodes;
    if (status != 0) return nodes;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
      if (fields.size() != 4) continue;  // a warning of the library, not a node
      TNode node;
      node.Role = fields[0];
      node.Name = fields[1];
      std::istringstream(fields[2]) >> node.X >> node.Y >> node.W >> node.H;
      const std::string states = "," + fields[3] + ",";
      node.Checked = states.find(",checked,") != std::string::npos;
      node.Enabled = states.find(",enabled,") != std::string::npos;
      node.Showing = states.find(",showing,") != std::string::npos;
      nodes.push_back(node);
    }
    return nodes;
  }

 private:
  std::filesystem::path FFolder;
  std::string FAddress;
  std::optional<TChild> FBus, FLauncher;
};

// The node of that role and name that shows on the screen.
std::optional<TNode> Showing(const std::vector<TNode>& tree, const std::string& role, const std::string& name) {
  for (const TNode& node : tree)
    if (node.Role == role && node.Name == name && node.Showing && node.W > 0 && node.H > 0) return node;
  return std::nullopt;
}

// Whether the tree has a node of that role and name, shown or not (on a page behind its tab).
bool Has(const std::vector<TNode>& tree, const std::string& role, const std::string& name) {
  for (const TNode& node : tree)
    if (node.Role == role && node.Name == name) return true;
  return false;
}

std::string Describe(const std::vector<TNode>& tree) {
  std::string out;
  for (const TNode& node : tree)
    if (node.Showing) out += node.Role + "|" + node.Name + (node.Checked ? " (checked)" : "") + "\n";
  return out;
}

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

  // The saver's configuration run, its panel shown to the accessibility bus.
  TChild StartPanel() { return TChild({Saver().string(), "/c"}, FAccess.Env(X, IsolatedEnv(X, Home()))); }

  // Whether a window of that exact title exists; with `focus`, the pointer goes into it and it
  // takes the keyboard (there is no window manager to give it).
  bool WindowTitled(const std::string& title, bool focus = false) {
    std::string command = "DISPLAY=" + X.Display() + " xdotool search --name '^" + title + "$'";
    if (focus) command += " windowfocus --sync %1 mousemove --window %1 40 40";
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  // The window's tree as it is now.
  std::vector<TNode> Tree(const std::string& title = "Panel Saver") { return FAccess.Tree(X, title); }
  // Waits until the window shows the node, and gives it.
  std::optional<TNode> WaitForNode(const std::string& role, const std::string& name,
                                   const std::string& title = "Panel Saver") {
    std::optional<TNode> found;
    PollUntil(10s, [&] { return bool(found = Showing(Tree(title), role, name)); }, 200ms);
    return found;
  }
  // Waits until the node shows with that checked state (and enabled state, when given).
  bool WaitForState(const std::string& role, const std::string& name, bool checked,
                    std::optional<bool> enabled = std::nullopt) {
    return PollUntil(
        5s,
        [&] {
          const std::optional<TNode> node = Showing(Tree(), role, name);
          return node && node->Checked == checked && (!enabled || node->Enabled == *enabled);
        },
        200ms);
  }
  void ClickAt(int32_t x, int32_t y) {
    FScreen.Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    std::this_thread::sleep_for(300ms);
  }
  // A click in the middle of the control of that role and name, once it shows.
  void Click(const std::string& role, const std::string& name, const std::string& title = "Panel Saver") {
    const std::optional<TNode> node = WaitForNode(role, name, title);
    ASSERT_TRUE(node) << "no " << role << " \"" << name << "\" shows:\n" << Describe(Tree(title));
    ClickAt(node->X + node->W / 2, node->Y + node->H / 2);
  }
  // The window of that title gets the keyboard.
  void Focus(const std::string& title = "Panel Saver") {
    ASSERT_TRUE(PollUntil(10s, [&] { return WindowTitled(title, true); })) << "no window " << title;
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
  // The settings file's line of that value.
  std::string Stored(const std::string& name) {
    const std::string settings = Settings();
    const size_t at = settings.find("\"" + name + "\"=");
    return at == std::string::npos ? "(none)" : settings.substr(at, settings.find('\n', at) - at);
  }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TAccessibility FAccess{X, FHome.Path() / "bus"};
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
};

TEST_F(PanelOnXvfb, TheUsersChoicesAreWrittenWhenThePanelCloses) {
  TChild saver = StartPanel();
  ASSERT_TRUE(WaitForNode("page tab", "General")) << "no panel";
  Focus();
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "written before the panel closed";
  KeepShot("general");

  // The seconds, through the label's accelerator.
  Keys({"alt+d", "ctrl+a"});
  Type("12");
  Keys({"Tab"});
  Click("page tab", "Position");
  KeepShot("position");

  // Effects: none, then the first one ticked; the click on its box is a click in the list, which
  // plays the preview towards the other sample picture.
  Click("page tab", "Effects");
  const std::optional<TNode> preview = WaitForNode("drawing area", "");
  ASSERT_TRUE(preview) << "no preview";
  const int32_t px = preview->X + preview->W / 2, py = preview->Y + preview->H / 2;
  const TColor32 before = KeepShot("effects").Pixel(px, py);
  Click("push button", "Select None");
  const std::optional<TNode> first = WaitForNode("table cell", kFirstEffect);
  ASSERT_TRUE(first) << Describe(Tree());
  // The tick box is the row's first cell, left of the name.
  ClickAt(first->X - 12, first->Y + first->H / 2);
  TColor32 after = before;
  EXPECT_TRUE(PollUntil(5s, [&] { return ((after = FScreen.Shot().Pixel(px, py)) & 0xFFFFFF) != (before & 0xFFFFFF); }))
      << "the preview did not change: " << Hex(before);
  KeepShot("effects-preview");

  Click("page tab", "Sound");
  KeepShot("sound");
  // Exit conditions: the mouse move unticked by its accelerator.
  Click("page tab", "Behavior");
  Keys({"alt+m"});
  KeepShot("behavior");
  Click("page tab", "General");

  Keys({"Escape"});
  const std::optional<int> status = saver.WaitFor(5s);
  ASSERT_TRUE(status) << "the panel did not close";
  EXPECT_EQ(*status, 0);
  const std::string settings = Settings();
  EXPECT_NE(settings.find("\"Seconds\"=dword:12"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"ExitMouseMove\"=dword:0"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"Effect\"=\"\\x01\""), std::string::npos) << settings;
}

TEST_F(PanelOnXvfb, TheEffectListShowsOnlyTheTickedEffectsWhenAsked) {
  TChild saver = StartPanel();
  ASSERT_TRUE(WaitForNode("page tab", "General")) << "no panel";
  Click("page tab", "Effects");
  // Every effect, then the first one alone ticked.
  const auto effectRows = [&] {
    std::vector<std::string> names;
    for (const TNode& node : Tree())
      if (node.Role == "table cell" && !node.Name.empty()) names.push_back(node.Name);
    return names;
  };
  Click("push button", "Select All");
  ASSERT_TRUE(PollUntil(5s, [&] { return effectRows().size() == 120u; }, 200ms)) << effectRows().size();
  Click("push button", "Select None");
  const std::optional<TNode> first = WaitForNode("table cell", kFirstEffect);
  ASSERT_TRUE(first) << Describe(Tree());
  ClickAt(first->X - 12, first->Y + first->H / 2);
  Click("check box", "Show only selected effects");
  EXPECT_TRUE(WaitForState("check box", "Show only selected effects", true)) << Describe(Tree());
  EXPECT_TRUE(PollUntil(5s, [&] { return effectRows() == std::vector<std::string>{kFirstEffect}; }, 200ms))
      << Describe(Tree());
  KeepShot("effects-only-selected");
  // And all of them again.
  Click("check box", "Show only selected effects");
  EXPECT_TRUE(PollUntil(5s, [&] { return effectRows().size() == 120u; }, 200ms)) << effectRows().size();
  Keys({"Escape"});
  ASSERT_TRUE(saver.WaitFor(5s)) << "the panel did not close";
  // The list's view is not a setting; the selection is.
  EXPECT_NE(Settings().find("\"Effect\"=\"\\x01\""), std::string::npos) << Settings();
}

TEST_F(PanelOnXvfb, ASecondStartBringsTheFirstPanelBackAndShowsNoneOfItsOwn) {
  TChild first = StartPanel();
  ASSERT_TRUE(WaitForNode("page tab", "General")) << "no panel";
  const auto visiblePanels = [&] {
    const std::filesystem::path out = Home() / "visible.txt";
    TChild search({"xdotool", "search", "--onlyvisible", "--name", "^Panel Saver$"}, X.Env(), false, out);
    search.WaitFor(10s);
    std::ifstream in(out);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += !line.empty();
    return count;
  };
  ASSERT_EQ(visiblePanels(), 1);
  // Out of sight, as a minimised panel is (there is no window manager to minimise it).
  FScreen.Xdotool({"search", "--onlyvisible", "--name", "^Panel Saver$", "windowunmap", "--sync", "%@"});
  ASSERT_EQ(visiblePanels(), 0);

  TChild second = StartPanel();
  const std::optional<int> status = second.WaitFor(15s);
  ASSERT_TRUE(status) << "the second start still runs";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(PollUntil(5s, [&] { return visiblePanels() == 1; })) << "the first panel did not come back";
  EXPECT_TRUE(first.Running());
  // Drawn again where it stands, in the middle of the screen (the empty screen is black).
  EXPECT_TRUE(PollUntil(5s, [&] { return (FScreen.Shot().Pixel(kScreenW / 2, kScreenH / 2) & 0xFFFFFF) != 0; }))
      << "the panel came back without its face";
  KeepShot("second-start");

  // The first panel is the one that writes the settings, when it closes.
  Focus();
  Keys({"Escape"});
  const std::optional<int> closed = first.WaitFor(5s);
  ASSERT_TRUE(closed) << "the panel did not close";
  EXPECT_EQ(*closed, 0);
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

TEST_F(PanelOnXvfb, EveryRadioGroupChangesByClicksAndKeysAndClosingStoresTheChoice) {
  TChild saver = StartPanel();
  ASSERT_TRUE(WaitForNode("page tab", "General")) << "no panel";
  Focus();

  // The item order: Random by its accelerator, then Shuffle by a click.
  ASSERT_TRUE(WaitForState("radio button", "Sequential", true)) << Describe(Tree());
  Keys({"alt+r"});
  EXPECT_TRUE(WaitForState("radio button", "Random", true)) << "the key did not choose Random\n" << Describe(Tree());
  EXPECT_TRUE(WaitForState("radio button", "Sequential", false));
  Click("radio button", "Shuffle");
  EXPECT_TRUE(WaitForState("radio button", "Shuffle", true)) << "the click did not choose Shuffle\n"
                                                            << Describe(Tree());
  EXPECT_TRUE(WaitForState("radio button", "Random", false));

  // The size: Stretch by its accelerator leaves the position disabled; Do not change size
  // enables it, and Random position is chosen.
  Click("page tab", "Position");
  ASSERT_TRUE(WaitForState("radio button", "Random position", false, false)) << Describe(Tree());
  Keys({"alt+s"});
  EXPECT_TRUE(WaitForState("radio button", "Stretch to fit screen", true)) << Describe(Tree());
  EXPECT_TRUE(WaitForState("radio button", "Random position", false, false));
  Click("radio button", "Do not change size");
  EXPECT_TRUE(WaitForState("radio button", "Do not change size", true)) << Describe(Tree());
  EXPECT_TRUE(WaitForState("radio button", "Random position", false, true)) << "the position stayed disabled";
  Click("radio button", "Random position");
  EXPECT_TRUE(WaitForState("radio button", "Random position", true, true)) << Describe(Tree());
  KeepShot("position-changed");

  // The playlist: the own one.
  Click("page tab", "Sound");
  Click("radio button", "Use my own playlist");
  EXPECT_TRUE(WaitForState("radio button", "Use my own playlist", true)) << Describe(Tree());
  EXPECT_TRUE(WaitForState("radio button", "Use built-in playlist", false));

  Keys({"Escape"});
  ASSERT_TRUE(saver.WaitFor(5s)) << "the panel did not close";
  EXPECT_EQ(Stored("DisplayOrder"), "\"DisplayOrder\"=dword:2");
  EXPECT_EQ(Stored("Stretch"), "\"Stretch\"=dword:3");
  EXPECT_EQ(Stored("UseCustomPlaylist"), "\"UseCustomPlaylist\"=dword:1");
}

TEST_F(PanelOnXvfb, ASecondClickOnTheSelectedEffectPlaysItAgain) {
  TChild saver = StartPanel();
  Click("page tab", "Effects");
  const std::optional<TNode> preview = WaitForNode("drawing area", "");
  ASSERT_TRUE(preview) << "no preview";
  const int32_t px = preview->X + preview->W / 2, py = preview->Y + preview->H / 2;
  const std::optional<TNode> first = WaitForNode("table cell", kFirstEffect);
  ASSERT_TRUE(first) << Describe(Tree());
  const auto shown = [&] { return FScreen.Shot().Pixel(px, py) & 0xFFFFFF; };
  // The preview starts on one sample picture; each click plays the effect towards the other.
  const TColor32 start = shown();
  ClickAt(first->X + first->W / 2, first->Y + first->H / 2);
  TColor32 other = start;
  ASSERT_TRUE(PollUntil(5s, [&] { return (other = shown()) != start; })) << "the first click played nothing";
  // Once it has ended on the other picture, the same row clicked again plays it back.
  ASSERT_TRUE(PollUntil(5s, [&] {
    const TColor32 a = shown();
    std::this_thread::sleep_for(400ms);
    return a == shown() && a != start;
  }));
  ClickAt(first->X + first->W / 2, first->Y + first->H / 2);
  EXPECT_TRUE(PollUntil(5s, [&] { return shown() == start; })) << "the second click on the effect played nothing";
  Keys({"Escape"});
  EXPECT_TRUE(saver.WaitFor(5s));
}

TEST_F(PanelOnXvfb, ThePlaylistEditorsFilesComeBackAndAreStored) {
  std::ofstream(Home() / "one.wav") << "x";
  std::ofstream(Home() / "two.mid") << "x";
  TChild saver = StartPanel();
  Click("page tab", "Sound");
  Click("push button", "Edit My Playlist...");
  ASSERT_TRUE(PollUntil(5s, [&] { return WindowTitled("My Playlist", true); })) << "no playlist editor";
  for (const char* file : {"one.wav", "two.mid"}) {
    Click("push button", "Add...", "My Playlist");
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
  TChild saver = StartPanel();
  ASSERT_TRUE(WaitForNode("page tab", "Allgemein")) << "no panel";
  std::string nodes;
  for (const TNode& node : Tree()) nodes += node.Role + "|" + node.Name + "\n";
  EXPECT_NE(nodes.find("check box|Stumm\n"), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("push button|Schliessen\n"), std::string::npos) << nodes;
  EXPECT_NE(nodes.find("page tab|Allgemein\n"), std::string::npos) << nodes;
  EXPECT_EQ(nodes.find("Nein"), std::string::npos) << "a line of another section was used";
  // What has no translation keeps its designed caption.
  EXPECT_NE(nodes.find("page tab|Effects\n"), std::string::npos) << nodes;
  Focus();
  Keys({"Escape"});
  EXPECT_TRUE(saver.WaitFor(5s));
}

TEST_F(PanelOnXvfb, ThePackagesWindows1252TextsShowAsTheirCharacters) {
  // The manifest is UTF-8; the package keeps the texts in Windows-1252 (the euro sign is 0x80).
  const std::string name = "Strände für 5 €";
  BuildSaver(Home(), R"(strings = ["Strände für 5 €", "Glück © 2024", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
  "Screen Saver\r\n&Mute sounds=&Ton aus für 5 €\r\nGeneral=Général\r\nAbout=À propos\r\n"]
[fixed]
Seconds = 5

[[pictures]]
file = "red.png"
)", Saver());
  TChild saver = StartPanel();
  // The window's title, as the window manager and a screen reader read it.
  ASSERT_TRUE(WaitForNode("page tab", "Général", name)) << "no panel titled " << name << ":\n" << Describe(Tree(name));
  std::string title;
  ASSERT_TRUE(PollUntil(5s, [&] {
    const std::filesystem::path out = Home() / "title.txt";
    TChild xdotool({"xdotool", "search", "--name", "^Str", "getwindowname"}, X.Env(), false, out);
    if (xdotool.WaitFor(5s) != 0) return false;
    std::ifstream in(out);
    std::getline(in, title);
    return !title.empty();
  }));
  EXPECT_EQ(title, name);
  const std::vector<TNode> tree = Tree(name);
  EXPECT_TRUE(Has(tree, "check box", "Ton aus für 5 €")) << Describe(tree);
  // The About form: its translated caption, the saver's name and its text.
  Click("push button", "À propos...", name);
  const std::optional<TNode> about = WaitForNode("label", name, "À propos");
  EXPECT_TRUE(about) << Describe(Tree("À propos"));
  EXPECT_TRUE(Has(Tree("À propos"), "label", "Glück © 2024")) << Describe(Tree("À propos"));
  if (about) {
    // Kept once the form has painted its title (a window not yet painted is black).
    PollUntil(5s, [&] { return (FScreen.Shot().Pixel(about->X + 1, about->Y + 1) & 0xFFFFFF) != 0; });
    KeepShot("about");
  }
  Focus("À propos");
  Keys({"Escape"});
  Focus(name);
  Keys({"Escape"});
  EXPECT_TRUE(saver.WaitFor(5s));
}

}  // namespace
}  // namespace saver::e2e
