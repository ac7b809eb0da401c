// The Windows saver's configuration panel under Wine, as a user changes it: every radio group
// changed by clicks on its buttons (and one by its key), found where the window's controls are,
// and the choices in the registry once the panel closes; the package's Windows-1252 texts (a name
// and a translation with accents and the euro sign) shown as their characters.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "wine_support.h"

namespace saver::wine {
namespace {

using namespace std::chrono_literals;
using e2e::PollUntil;

// In the manifest (UTF-8); the package keeps it in Windows-1252.
constexpr char kName[] = "Strände für 5 €";
const std::string kKey = std::string("HKCU\\Software\\Lumivane\\") + kName;

// A control of the panel as the probe lists it.
struct TControl {
  std::string Class, Text;
  int32_t X = 0, Y = 0, W = 0, H = 0;
  bool Checked = false, Enabled = false, Visible = false;
};

class WindowsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session().SkipReason().empty()) GTEST_SKIP() << Session().SkipReason();
    Session().Share(Home());
    e2e::WritePicture(Home() / "red.png", 64, 48, 0xFFFF0000u);
    e2e::WriteText(Home() / "m.wav", std::string("RIFF\x24\x1f\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0"
                                                 "\x01\0\x08\0data\0\x1f\0\0",
                                                 44) +
                                         std::string(7936, '\x80'));
    const std::filesystem::path player = WindowsBin() / "saver.scr";
    ASSERT_TRUE(std::filesystem::exists(player)) << player << " is missing: build it with scripts/windows";
    e2e::WriteText(Home() / "manifest.toml", std::string(R"(strings = [")") + kName +
                                                 R"(", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
  "Screen Saver\r\n&Mute sounds=&Ton aus für 5 €\r\n"]
[fixed]
Seconds = 5
AllowOwnPlaylist = 1

[[pictures]]
file = "red.png"

[[music]]
file = "m.wav"
)");
    ASSERT_EQ(e2e::RunProgram({e2e::SaverkitPath().string(), "build", (Home() / "manifest.toml").string(), "-o",
                               Saver().string(), "--player", player.string()}),
              0);
    Session().Run({"reg", "delete", kKey, "/f"});
  }
  void TearDown() override {
    FScreen.KeepLastShotOfAFailure();
    Session().WaitForIdle();
    Session().Run({"reg", "delete", kKey, "/f"});
  }

  static TWineSession& Session() { return TWineSession::Get(); }
  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path Saver() const { return Home() / "panel.scr"; }

  // The panel's controls as they are now.
  std::vector<TControl> Controls() {
    std::string listing;
    if (Session().Run({(WindowsBin() / "window_controls.exe").string(), kName}, &listing) != 0) return {};
    std::vector<TControl> controls;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
      if (fields.size() < 3) continue;
      TControl c;
      c.Class = fields[0];
      c.Text = fields[1];
      std::istringstream(fields[2]) >> c.X >> c.Y >> c.W >> c.H;
      const std::string states = "," + (fields.size() > 3 ? fields[3] : std::string()) + ",";
      c.Checked = states.find(",checked,") != std::string::npos;
      c.Enabled = states.find(",enabled,") != std::string::npos;
      c.Visible = states.find(",visible,") != std::string::npos;
      controls.push_back(c);
    }
    return controls;
  }
  std::optional<TControl> Find(const std::string& text) {
    for (const TControl& c : Controls())
      if (c.Text == text) return c;
    return std::nullopt;
  }
  std::string Describe() {
    std::string out;
    for (const TControl& c : Controls())
      if (c.Visible) out += c.Class + "|" + c.Text + (c.Checked ? " (checked)" : "") + "\n";
    return out;
  }
  // Waits until the control of that caption shows with that checked state (and enabled state,
  // when given).
  bool WaitForState(const std::string& text, bool checked, std::optional<bool> enabled = std::nullopt) {
    return PollUntil(
        10s,
        [&] {
          const std::optional<TControl> c = Find(text);
          return c && c->Visible && c->Checked == checked && (!enabled || c->Enabled == *enabled);
        },
        200ms);
  }
  // A click in the middle of the control of that caption, once it shows.
  void Click(const std::string& text) {
    std::optional<TControl> c;
    ASSERT_TRUE(PollUntil(10s, [&] { return (c = Find(text)) && c->Visible; }, 200ms))
        << "no control \"" << text << "\" shows:\n" << Describe();
    FScreen.Xdotool({"mousemove", std::to_string(c->X + c->W / 2), std::to_string(c->Y + c->H / 2), "click", "1"});
  }
  void Key(const std::string& key) { FScreen.Xdotool({"key", key}); }
  // A registry value of the saver's key, as `reg query` shows it.
  std::string Stored(const std::string& name) {
    std::string query;
    Session().Run({"reg", "query", kKey, "/v", name}, &query);
    std::smatch m;
    const std::regex line(name + "\\s+REG_DWORD\\s+(0x[0-9a-fA-F]+)");
    return std::regex_search(query, m, line) ? m[1].str() : "(none)";
  }

  e2e::TTempFolder FHome;
  e2e::TScreenWatcher FScreen{Session().X(), std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "failed"};
};

TEST_F(WindowsPanel, EveryRadioGroupChangesAndClosingStoresTheChoicesAndTheTextsShowAsTheirCharacters) {
  TChild saver = Session().Start({Session().PutOnDriveC(Saver(), "Bildschirmschoner", "Strand \xc3\xbc.scr"), "/c"});
  // The title, as the window manager reads it.
  const std::optional<uint64_t> window = Session().FindWindowTitled(kName, 20s);
  ASSERT_TRUE(window) << "no panel titled " << kName;
  ASSERT_TRUE(WaitForState("&Sequential", true)) << Describe();
  // The translated caption of a control on a page behind its tab.
  EXPECT_TRUE(Find("&Ton aus für 5 €")) << Describe();

  // The item order: Random by its key, then Shuffle by a click.
  FScreen.Xdotool({"windowfocus", "--sync", std::to_string(*window)});
  Key("alt+r");
  EXPECT_TRUE(WaitForState("&Random", true)) << "the key did not choose Random\n" << Describe();
  Click("&Shuffle");
  EXPECT_TRUE(WaitForState("&Shuffle", true)) << Describe();
  EXPECT_TRUE(WaitForState("&Random", false));
  EXPECT_TRUE(WaitForState("&Sequential", false));

  // The size and the position, on the next page.
  Key("ctrl+Tab");
  ASSERT_TRUE(WaitForState("R&andom position", false, false)) << Describe();
  Click("&Stretch to fit screen");
  EXPECT_TRUE(WaitForState("&Stretch to fit screen", true)) << Describe();
  Click("&Do not change size");
  EXPECT_TRUE(WaitForState("&Do not change size", true)) << Describe();
  EXPECT_TRUE(WaitForState("R&andom position", false, true)) << "the position stayed disabled";
  Click("R&andom position");
  EXPECT_TRUE(WaitForState("R&andom position", true, true)) << Describe();
  EXPECT_TRUE(WaitForState("&Center", false, true));

  // The playlist, two pages on.
  Key("ctrl+Tab");
  Key("ctrl+Tab");
  Click("Us&e my own playlist");
  EXPECT_TRUE(WaitForState("Us&e my own playlist", true)) << Describe();
  EXPECT_TRUE(WaitForState("&Use built-in playlist", false));
  const std::filesystem::path shots = std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "screenshots";
  std::filesystem::create_directories(shots);
  e2e::Keep(FScreen.Shot(*window), shots / "config-radio-sound.png");

  Key("Escape");
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the panel did not close";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(Stored("DisplayOrder"), "0x2");
  EXPECT_EQ(Stored("Stretch"), "0x3");
  EXPECT_EQ(Stored("UseCustomPlaylist"), "0x1");
}

}  // namespace
}  // namespace saver::wine
