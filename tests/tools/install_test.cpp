// saverkit install and uninstall into a home folder of the test's own: where the saver, its
// entries and its description go, the user's ~/.xscreensaver keeping its other lines, and an
// uninstall that leaves everything byte for byte as it was.
#include <fstream>

#include "saverkit_fixture.h"

namespace saver::test {
namespace {

namespace fs = std::filesystem;

class Install : public Saverkit {
 protected:
  void SetUp() override {
    fs::create_directories(FDir / "home");
    Env = {{"HOME", Path("home")}, {"XDG_CONFIG_HOME", Path("home/.config")}};
    saver = BuildExample();
    fs::rename(saver, Path("beach slides.scr"));
    saver = Path("beach slides.scr");
  }
  std::string Home(const std::string& rest) const { return (FDir / "home" / rest).string(); }

  std::string saver;
};

TEST_F(Install, PutsTheSaverWhereDesktopsLookAndUninstallLeavesTheHomeAsItWas) {
  // Three shapes of the programs list: entries on lines of their own, the first entry on the
  // "programs:" line itself, and an empty list; and no file at all.
  const std::string shapes[] = {
      "! XScreenSaver settings\nmode:\t\trandom\nprograms:\t\t\t\t\t\t      \\\n"
      "\t\t\t\t  maze -root\t\t\t\t    \\n\\\n\t\t\t\t- xmatrix -root\t\t\t    \\n\\\n\n"
      "pointerHysteresis: 10\n",
      "mode: one\nprograms: \"Maze\" maze -root \\n\\\n  xmatrix -root \\n\n\nlock: False\n",
      "timeout: 0:10:00\nprograms:\n\nlock: True\n",
      "",
  };
  for (const std::string& before : shapes) {
    SCOPED_TRACE(before);
    fs::remove_all(Home(""));
    fs::create_directories(Home(""));
    if (!before.empty()) WriteFile(Home(".xscreensaver"), before);
    const TRun install = Run({"install", saver, "--config-dir", Path("config")});
    ASSERT_EQ(install.Status, 0) << install.Err;
    const std::string program = Home(".local/libexec/xscreensaver/beach_slides");
    EXPECT_TRUE(fs::exists(program));
    EXPECT_EQ(fs::file_size(program), fs::file_size(saver));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    const std::string list = ReadFile(Home(".xscreensaver"));
    EXPECT_NE(list.find("\"My Screen Saver\"  " + program + " -root \\n"), std::string::npos) << list;
    // The user's own lines are all still there.
    for (const char* kept : {"maze -root", "- xmatrix -root", "pointerHysteresis: 10", "lock: False", "lock: True"}) {
      if (before.find(kept) != std::string::npos) {
        EXPECT_NE(list.find(kept), std::string::npos) << kept;
      }
    }
    EXPECT_TRUE(fs::exists(Path("config/beach_slides.xml")));
    EXPECT_NE(ReadFile(Home(".local/share/applications/screensavers/beach_slides.desktop")).find("Exec=\"" + program + "\" -root"),
              std::string::npos);
    EXPECT_NE(ReadFile(Home(".local/share/applications/beach_slides-settings.desktop")).find("Exec=\"" + program + "\" /c"),
              std::string::npos);
    EXPECT_NE(install.Out.find("installed as beach_slides"), std::string::npos) << install.Out;
    // Twice is refused.
    EXPECT_EQ(Run({"install", saver, "--config-dir", Path("config")}).Status, 1);

    const TRun uninstall = Run({"uninstall", "beach_slides"});
    ASSERT_EQ(uninstall.Status, 0) << uninstall.Err;
    EXPECT_NE(uninstall.Out.find("removed " + program), std::string::npos) << uninstall.Out;
    if (before.empty()) {
      EXPECT_FALSE(fs::exists(Home(".xscreensaver")));
    } else {
      EXPECT_EQ(ReadFile(Home(".xscreensaver")), before);
    }
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(Path("config/beach_slides.xml")));
    EXPECT_FALSE(fs::exists(Home(".local/share/applications/beach_slides-settings.desktop")));
    EXPECT_EQ(Run({"uninstall", "beach_slides"}).Status, 1);
  }
}

TEST_F(Install, UninstallTakesTheSettingsOnlyWhenAsked) {
  const std::string settingsFile = Home(".config/lumivane/settings");
  fs::create_directories(fs::path(settingsFile).parent_path());
  const std::string stored = "[Software\\Lumivane\\My Screen Saver]\n\"Seconds\"=dword:9\n\n"
                             "[Software\\Lumivane\\Other Saver]\n\"Seconds\"=dword:3\n";
  WriteFile(settingsFile, stored);
  for (bool settings : {false, true}) {
    ASSERT_EQ(Run({"install", saver, "--config-dir", Path("config")}).Status, 0);
    std::vector<std::string> args{"uninstall", "beach_slides"};
    if (settings) args.push_back("--settings");
    const TRun run = Run(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string after = ReadFile(settingsFile);
    EXPECT_EQ(after.find("dword:9") != std::string::npos, !settings) << after;
    EXPECT_NE(after.find("Other Saver"), std::string::npos) << after;
  }
}

TEST_F(Install, RefusesWhatIsNotASaverAndSaysWhy) {
  WriteFile(FDir / "plain.txt", std::string("hi"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"install", Path("plain.txt")}, {"install", Path("missing.scr")}}) {
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(run.Err.empty());
  }
  EXPECT_FALSE(fs::exists(Home(".xscreensaver")));
  EXPECT_FALSE(fs::exists(Home(".local")));
  EXPECT_EQ(Run({"install"}).Status, 2);
  EXPECT_EQ(Run({"uninstall"}).Status, 2);
}

}  // namespace
}  // namespace saver::test
