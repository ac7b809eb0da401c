// saverkit install and uninstall into a home folder of the test's own: where the saver, its
// entries and its description go, the user's ~/.xscreensaver keeping its other lines, and an
// uninstall that leaves everything byte for byte as it was.
#include <fstream>

#include "support/saver_fixture.h"

#include "saverkit_fixture.h"

namespace saver::test {
namespace {

namespace fs = std::filesystem;

class Install : public Saverkit {
 protected:
  void SetUp() override {
    fs::create_directories(FDir / "home");
    Env = {{"HOME", Path("home")}, {"XDG_CONFIG_HOME", Path("home/.config")}};
    saver = BuildWith("My Screen Saver", "beach slides.scr");
  }
  std::string Home(const std::string& rest) const { return (FDir / "home" / rest).string(); }

  // A saver of one picture with the given name (UTF-8 in the manifest), built around a player
  // that begins as a Linux program does ("\x7FELF") or, with `windows`, as a Windows one ("MZ").
  std::string BuildWith(const std::string& saverName, const std::string& file, bool windows = false) {
    WriteFile(FDir / "picture.bmp", testing::BmpBytes(0x3080C0, 8, 8));
    std::string quoted;
    for (char c : saverName) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    WriteFile(FDir / "one.toml", "strings = [\"" + quoted + "\"]\n[[pictures]]\nfile = \"picture.bmp\"\n");
    WriteFile(FDir / "elf-player", std::string(windows ? "MZ\x90" : "\x7F" "ELF") + RandomBytes(4000, 2));
    const TRun run = Run({"build", Path("one.toml"), "-o", Path(file), "--player", Path("elf-player")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    return Path(file);
  }

  std::string saver;
};

TEST_F(Install, PutsTheSaverWhereDesktopsLookAndUninstallLeavesTheHomeAsItWas) {
  // Four shapes of the programs list: entries on lines of their own up to a blank line, the first
  // entry on the "programs:" line itself, an empty list, an entry without its "\n"; and no file.
  // The entry goes after the last one: no entry moves, so the saver XScreenSaver shows alone
  // ("mode: one", "selected: 1") stays the one it shows.
  struct TShape {
    std::string Before;
    std::string LastEntry;  // the list's last entry before the install, as it reads after it
  };
  const std::string program = Home(".local/libexec/xscreensaver/beach_slides");
  const std::string entry = "\t\"My Screen Saver\"  '" + program + "' -root \\n";
  const TShape shapes[] = {
      {"! XScreenSaver settings\nmode:\t\tone\nselected:\t1\nprograms:\t\t\t\t\t\t      \\\n"
       "\t\t\t\t  maze -root\t\t\t\t    \\n\\\n\t\t\t\t- xmatrix -root\t\t\t    \\n\\\n\n"
       "pointerHysteresis: 10\n",
       "\t\t\t\t- xmatrix -root\t\t\t    \\n\\\n" + entry + "\\\n\n"},
      {"mode: one\nselected: 0\nprograms: \"Maze\" maze -root \\n\\\n  xmatrix -root \\n\n\nlock: False\n",
       "  xmatrix -root \\n\\\n" + entry + "\n"},
      {"timeout: 0:10:00\nprograms:\n\nlock: True\n", "programs:\t\\\n" + entry + "\n"},
      {"programs: maze -root\n", "programs: maze -root \\n\\\n" + entry + "\n"},
      {"", "programs:\t\\\n" + entry + "\n"},
  };
  for (const TShape& shape : shapes) {
    SCOPED_TRACE(shape.Before);
    fs::remove_all(Home(""));
    fs::create_directories(Home(""));
    if (!shape.Before.empty()) WriteFile(Home(".xscreensaver"), shape.Before);
    const TRun install = Run({"install", saver, "--config-dir", Path("config")});
    ASSERT_EQ(install.Status, 0) << install.Err;
    EXPECT_TRUE(fs::exists(program));
    EXPECT_EQ(fs::file_size(program), fs::file_size(saver));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    const std::string list = ReadFile(Home(".xscreensaver"));
    EXPECT_NE(list.find(shape.LastEntry), std::string::npos) << list;
    // The user's own lines are all still there, in their order.
    size_t at = 0;
    for (const char* kept : {"mode:", "selected:", "maze -root", "xmatrix -root", "pointerHysteresis: 10",
                             "lock: False", "lock: True"}) {
      if (shape.Before.find(kept) == std::string::npos) continue;
      const size_t found = list.find(kept, at);
      EXPECT_NE(found, std::string::npos) << kept;
      at = found;
    }
    EXPECT_TRUE(fs::exists(Path("config/beach_slides.xml")));
    EXPECT_NE(ReadFile(Home(".local/share/applications/screensavers/beach_slides.desktop")).find("Exec=\"" + program + "\" -root"),
              std::string::npos);
    EXPECT_NE(ReadFile(Home(".local/share/applications/beach_slides-settings.desktop")).find("Exec=\"" + program + "\" /c"),
              std::string::npos);
    EXPECT_NE(install.Out.find("installed as beach_slides"), std::string::npos) << install.Out;

    const TRun uninstall = Run({"uninstall", "beach_slides"});
    ASSERT_EQ(uninstall.Status, 0) << uninstall.Err;
    EXPECT_NE(uninstall.Out.find("removed " + program), std::string::npos) << uninstall.Out;
    if (shape.Before.empty()) {
      EXPECT_FALSE(fs::exists(Home(".xscreensaver")));
    } else {
      EXPECT_EQ(ReadFile(Home(".xscreensaver")), shape.Before);
    }
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(Path("config/beach_slides.xml")));
    EXPECT_FALSE(fs::exists(Home(".local/share/applications/beach_slides-settings.desktop")));
    // The folders it made go with it: the home is as it was.
    EXPECT_FALSE(fs::exists(Home(".local"))) << uninstall.Out;
    EXPECT_EQ(Run({"uninstall", "beach_slides"}).Status, 1);
  }
}

// Installing a saver of the same name again replaces the earlier install, and says so.
TEST_F(Install, TheSameNameAgainReplacesTheEarlierInstall) {
  ASSERT_EQ(Run({"install", saver, "--config-dir", Path("config")}).Status, 0);
  const TRun again = Run({"install", saver, "--config-dir", Path("config")});
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_NE(again.Out.find("replaced the earlier install of beach_slides"), std::string::npos) << again.Out;
  const std::string list = ReadFile(Home(".xscreensaver"));
  const std::string program = Home(".local/libexec/xscreensaver/beach_slides");
  EXPECT_EQ(list.find(program), list.rfind(program)) << "two entries:\n" << list;
  ASSERT_EQ(Run({"uninstall", "beach_slides"}).Status, 0);
  EXPECT_FALSE(fs::exists(Home(".xscreensaver")));
}

// When install made ~/.xscreensaver and the user's settings came into it since, uninstall takes
// out the saver's entry alone; the file and the user's settings stay.
TEST_F(Install, UninstallKeepsWhatTheUserAddedToAFileInstallMade) {
  ASSERT_EQ(Run({"install", saver, "--config-dir", Path("config")}).Status, 0);
  const std::string made = ReadFile(Home(".xscreensaver"));
  WriteFile(Home(".xscreensaver"), "timeout: 0:05:00\nlock: True\n" + made + "mode: one\n");
  ASSERT_EQ(Run({"uninstall", "beach_slides"}).Status, 0);
  ASSERT_TRUE(fs::exists(Home(".xscreensaver")));
  const std::string after = ReadFile(Home(".xscreensaver"));
  EXPECT_EQ(after.find("beach_slides"), std::string::npos) << after;
  for (const char* kept : {"timeout: 0:05:00", "lock: True", "mode: one"})
    EXPECT_NE(after.find(kept), std::string::npos) << kept << "\n" << after;

  // XScreenSaver rewrote the list its own way since: the line naming the program goes.
  ASSERT_EQ(Run({"install", saver, "--config-dir", Path("config")}).Status, 0);
  const std::string program = Home(".local/libexec/xscreensaver/beach_slides");
  WriteFile(Home(".xscreensaver"), "mode: one\nprograms:\t\\\n  maze -root \\n\\\n  \"My Screen Saver\" '" + program +
                                       "' -root \\n\n\nlock: True\n");
  ASSERT_EQ(Run({"uninstall", "beach_slides"}).Status, 0);
  EXPECT_EQ(ReadFile(Home(".xscreensaver")), "mode: one\nprograms:\t\\\n  maze -root \\n\n\nlock: True\n");
}

// Names as users give them: a Windows-1252 name with an accent, quotes in the title, a home
// folder with a space; each entry reads as one program with its own name.
TEST_F(Install, OrdinaryNamesAndHomesInstallAndUninstall) {
  const std::string home = Path("home of ann");
  fs::create_directories(home);
  Env = {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  const std::string cafe = BuildWith("Caf\xc3\xa9 \"Deluxe\" \\ 5", "cafe.scr");
  const std::string settingsFile = home + "/.config/lumivane/settings";
  fs::create_directories(fs::path(settingsFile).parent_path());
  WriteFile(settingsFile, "[Software\\Lumivane\\Caf\xe9 \"Deluxe\" \\ 5]\n\"Seconds\"=dword:9\n\n"
                          "[Software\\Lumivane\\Other Saver]\n\"Seconds\"=dword:3\n");
  const TRun install = Run({"install", cafe, "--config-dir", Path("config")});
  ASSERT_EQ(install.Status, 0) << install.Err;
  const std::string program = home + "/.local/libexec/xscreensaver/cafe";
  const std::string list = ReadFile(home + "/.xscreensaver");
  // The name keeps its look without a quote or a backslash of its own; the path is one word.
  EXPECT_NE(list.find("\t\"Caf\xc3\xa9 \xe2\x80\x9d" "Deluxe\xe2\x80\x9d \xe2\x88\x96 5\"  '" + program + "' -root \\n"),
            std::string::npos)
      << list;
  const TRun uninstall = Run({"uninstall", "cafe", "--settings"});
  ASSERT_EQ(uninstall.Status, 0) << uninstall.Err;
  EXPECT_FALSE(fs::exists(home + "/.xscreensaver"));
  const std::string after = ReadFile(settingsFile);
  EXPECT_EQ(after.find("dword:9"), std::string::npos) << after;
  EXPECT_NE(after.find("Other Saver"), std::string::npos) << after;
}

// An install that fails halfway leaves nothing: the home is as it was, and a second try works.
TEST_F(Install, AFailedInstallLeavesNothingBehind) {
  const std::string before = "programs:\t\\\n  maze -root \\n\n";
  WriteFile(Home(".xscreensaver"), before);
  // A file where the menu's folder should be: the last entries cannot be written.
  fs::create_directories(Home(".local/share"));
  WriteFile(Home(".local/share/applications"), "in the way");
  const TRun failed = Run({"install", saver, "--config-dir", Path("config")});
  EXPECT_EQ(failed.Status, 1);
  EXPECT_EQ(ReadFile(Home(".xscreensaver")), before);
  EXPECT_FALSE(fs::exists(Home(".local/libexec")));
  EXPECT_FALSE(fs::exists(Home(".local/share/saverkit")));
  EXPECT_FALSE(fs::exists(Path("config/beach_slides.xml")));
  fs::remove(Home(".local/share/applications"));
  EXPECT_EQ(Run({"install", saver, "--config-dir", Path("config")}).Status, 0);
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
  // A package without a saver name has no settings of its own to tell apart: none go.
  const std::string unnamed = BuildWith("", "unnamed.scr");
  ASSERT_EQ(Run({"install", unnamed, "--config-dir", Path("config")}).Status, 0);
  const TRun refused = Run({"uninstall", "unnamed", "--settings"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("names no saver"), std::string::npos) << refused.Err;
  EXPECT_NE(ReadFile(settingsFile).find("Other Saver"), std::string::npos);
  EXPECT_EQ(Run({"uninstall", "unnamed"}).Status, 0);
}

TEST_F(Install, RefusesWhatIsNotASaverAndSaysWhy) {
  WriteFile(FDir / "plain.txt", std::string("hi"));
  const std::string windows = BuildWith("My Screen Saver", "windows.scr", true);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"install", Path("plain.txt")},
                                               {"install", Path("missing.scr")}, {"install", windows}}) {
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(run.Err.empty());
  }
  EXPECT_NE(Run({"install", windows}).Err.find("a Windows saver"), std::string::npos);
  EXPECT_FALSE(fs::exists(Home(".xscreensaver")));
  EXPECT_FALSE(fs::exists(Home(".local")));
  EXPECT_EQ(Run({"install"}).Status, 2);
  EXPECT_EQ(Run({"uninstall"}).Status, 2);
}

}  // namespace
}  // namespace saver::test
