// saverkit and the Flash block: a Linux saver with Flash items carries the web player's files
// (from --flash-player DIR, source maps left out), a Windows one carries the manifest's control
// file as it is, --flash-player none carries nothing, a folder without the player is an error,
// and inspect names what the block holds.
#include <gtest/gtest.h>

#include "saverkit_fixture.h"
#include "support/swf_maker.h"

namespace saver::test {
namespace {

class FlashBlock : public Saverkit {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> movie = testing::MakeSwf(testing::TSwfSpec{});
    WriteFile(FDir / "movie.swf", std::string(movie.begin(), movie.end()));
    std::filesystem::copy_file(kExampleDir / "picture01.jpg", FDir / "picture.jpg");
    WriteFile(FDir / "control.ocx", "MZ a control file");
    std::filesystem::create_directories(FDir / "web");
    WriteFile(FDir / "web" / "ruffle.js", "// the player's script\n" + std::string(4000, ';'));
    WriteFile(FDir / "web" / "core.ab12.wasm", RandomBytes(3000, 4));
    WriteFile(FDir / "web" / "LICENSE_MIT", "MIT");
    WriteFile(FDir / "web" / "ruffle.js.map", "{}");
    WriteFile(FDir / "linux-player", "\x7f" "ELF" + RandomBytes(5000, 5));
    WriteFile(FDir / "windows-player", "MZ" + RandomBytes(5000, 6));
  }
  TRun Build(const std::string& player, const std::string& flashLine, const std::vector<std::string>& options = {}) {
    WriteFile(FDir / "manifest.toml", "strings = [\"Flash\"]\n" + flashLine +
                                          "\n[[pictures]]\nfile = \"picture.jpg\"\n\n[[pictures]]\nfile = \"movie.swf\"\n");
    std::vector<std::string> args{"build", Path("manifest.toml"), "-o", Path("out.scr"), "--player", Path(player)};
    args.insert(args.end(), options.begin(), options.end());
    return Run(args);
  }
  std::string Inspect() {
    const TRun run = Run({"inspect", Path("out.scr")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
  }
};

TEST_F(FlashBlock, ALinuxSaverCarriesThePlayersFilesWithoutSourceMaps) {
  const TRun build = Build("linux-player", "", {"--flash-player", Path("web")});
  ASSERT_EQ(build.Status, 0) << build.Err;
  const std::string inspect = Inspect();
  EXPECT_NE(inspect.find("Flash block: the web Flash player's files (Linux), 3:"), std::string::npos) << inspect;
  for (const char* name : {"ruffle.js", "core.ab12.wasm", "LICENSE_MIT"}) EXPECT_NE(inspect.find(name), std::string::npos) << name;
  EXPECT_EQ(inspect.find("ruffle.js.map"), std::string::npos);
  // What extract gives back is the block as stored.
  const TRun extract = Run({"extract", Path("out.scr"), Path("items")});
  ASSERT_EQ(extract.Status, 0) << extract.Err;
  const std::string block = ReadFile(FDir / "items" / "flash.ocx");
  EXPECT_EQ(block.substr(0, 8), "WEBFLASH");
}

TEST_F(FlashBlock, WhatTheBlockCarriesByPlayerAndChoice) {
  struct TCase {
    const char* What;
    std::string Player, FlashLine;
    std::vector<std::string> Options;
    std::string Expected;  // the inspect line, or "" for no block
  } const cases[] = {
      {"a Windows saver: the manifest's control", "windows-player", "flash = \"control.ocx\"", {},
       "Flash block: a Flash control file of 17 bytes (Windows)"},
      {"a Windows saver without one: none", "windows-player", "", {}, ""},
      {"none, whatever the manifest names", "windows-player", "flash = \"control.ocx\"", {"--flash-player", "none"}, ""},
      {"none for Linux", "linux-player", "", {"--flash-player", "none"}, ""},
      {"a Linux saver keeps a control the manifest names", "linux-player", "flash = \"control.ocx\"", {},
       "Flash block: a Flash control file of 17 bytes (Windows)"},
      {"a folder given for a Windows saver", "windows-player", "", {"--flash-player", "web"},
       "Flash block: the web Flash player's files (Linux), 3:"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> options = c.Options;
    if (options.size() == 2 && options[1] == "web") options[1] = Path("web");
    const TRun build = Build(c.Player, c.FlashLine, options);
    ASSERT_EQ(build.Status, 0) << build.Err;
    const std::string inspect = Inspect();
    if (c.Expected.empty()) EXPECT_EQ(inspect.find("Flash block:"), std::string::npos) << inspect;
    else EXPECT_NE(inspect.find(c.Expected), std::string::npos) << inspect;
  }
}

// Without --flash-player the files come from beside saverkit, and only for a player that can play
// them: one built without the web engine (the portable player) is said to skip the Flash items.
TEST_F(FlashBlock, ByDefaultOnlyAPlayerWithTheWebEngineCarriesThePlayersFiles) {
  const TRun plain = Build("linux-player", "");
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_NE(plain.Err.find("built without WebKitGTK and skips the show's Flash items"), std::string::npos) << plain.Err;
  EXPECT_EQ(Inspect().find("Flash block:"), std::string::npos);

  WriteFile(FDir / "linux-player", "\x7f" "ELF" + RandomBytes(5000, 5) + "libwebkit2gtk-4.1.so.0" + RandomBytes(500, 7));
  const TRun web = Build("linux-player", "");
  ASSERT_EQ(web.Status, 0) << web.Err;
  EXPECT_EQ(web.Err.find("built without WebKitGTK"), std::string::npos) << web.Err;
}

TEST_F(FlashBlock, AFolderWithoutThePlayerIsAnErrorAndNothingIsWritten) {
  std::filesystem::create_directories(FDir / "empty");
  const TRun build = Build("linux-player", "", {"--flash-player", Path("empty")});
  EXPECT_NE(build.Status, 0);
  EXPECT_NE(build.Err.find("no Flash player"), std::string::npos) << build.Err;
  EXPECT_FALSE(std::filesystem::exists(FDir / "out.scr"));
  const TRun missing = Run({"build", Path("manifest.toml"), "-o", Path("out.scr"), "--flash-player"});
  EXPECT_EQ(missing.Status, 2) << missing.Err;
}

}  // namespace
}  // namespace saver::test
