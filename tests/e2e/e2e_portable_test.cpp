// The portable player (scripts/portable) on other people's systems: a saver built with it runs in
// a Debian 11 system (chroot) that has nothing but the C library and the X client libraries,
// shows its pictures and its caption there in the player's own font, and says once what it lacks;
// with GTK present (the portable build's own Debian 11 system) its configuration panel opens,
// without it the notice says why there is none; on this newer system it plays a video through the
// system's libmpv. Its dynamic needs are checked too. Skipped until scripts/portable has made the
// player and the systems.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "e2e_support.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr char kSaverName[] = "Portable Saver";

const std::filesystem::path kPortable = SAVER_PORTABLE_BUILD_DIR;
const std::filesystem::path kSource = SAVER_SOURCE_DIR;

std::filesystem::path PortablePlayerPath() { return kPortable / "bin" / "saver"; }
// The test's bare system and the build's own, which has GTK 3.
std::filesystem::path BareSystem() { return kPortable / "_deps" / "debian11-x11"; }
std::filesystem::path GtkSystem() { return kPortable / "_deps" / "debian11"; }

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The newest source file the player is built from (saverkit's are not).
std::filesystem::file_time_type NewestSource(std::filesystem::path& which) {
  auto newest = std::filesystem::file_time_type::min();
  for (const char* folder : {"src", "cmake"}) {
    for (auto entry = std::filesystem::recursive_directory_iterator(kSource / folder);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
      if (entry->path() == kSource / "src" / "programs" / "saverkit") {
        entry.disable_recursion_pending();
        continue;
      }
      if (entry->is_regular_file() && entry->last_write_time() > newest) {
        newest = entry->last_write_time();
        which = entry->path();
      }
    }
  }
  return newest;
}

// How many lines of `text` match `pattern`.
int LinesMatching(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += std::regex_search(line, re);
  return count;
}

// Two pictures over a green background, the first with a caption, and two melodies (none plays
// where libmpv is missing).
std::string Manifest() {
  return std::string(R"(strings = [")") + kSaverName + R"(", "1.0", "", "", "", "", "", "", "", "", "", "", "", "", "", "", [1]]

[fixed]
Seconds = 2
DisplayOrder = 0
StartWithFirst = 1
EffectSpeed = 10
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00

[[pictures]]
file = "red.png"
SizeMode = 0
CaptionText = "Portable"

[[pictures]]
file = "blue.png"
SizeMode = 4

[[music]]
file = "silence.wav"

[[music]]
file = "silence.wav"
)";
}

class PortablePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(PortablePlayerPath()) || !std::filesystem::exists(BareSystem() / ".made-from") ||
        !std::filesystem::exists(GtkSystem() / ".made-from"))
      GTEST_SKIP() << "no portable player or Debian 11 systems in " << kPortable << ": scripts/portable makes them";
    std::filesystem::path newest;
    const auto sourceTime = NewestSource(newest);
    ASSERT_GE(std::filesystem::last_write_time(PortablePlayerPath()), sourceTime)
        << PortablePlayerPath() << " is older than " << newest << ": scripts/portable builds it again";
    if (geteuid() != 0 && RunProgram({"unshare", "--user", "--map-root-user", "true"}) != 0)
      GTEST_SKIP() << "running in a chroot needs root or user namespaces";

    WritePicture(Home() / "red.png", 200, 100, kRed);
    WritePicture(Home() / "blue.png", 100, 100, kBlue);
    // A second of silence.
    std::ofstream(Home() / "silence.wav", std::ios::binary)
        << std::string("RIFF\x24\x1f\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\x1f\0\0", 44)
        << std::string(7936, '\x80');
    WriteText(Home() / "manifest.toml", Manifest());
    ASSERT_EQ(RunProgram({SaverkitPath().string(), "build", (Home() / "manifest.toml").string(), "--player",
                          PortablePlayerPath().string(), "-o", (Home() / "portable.scr").string()}),
              0);
  }

  void TearDown() override {
    FScreen.KeepLastShotOfAFailure();
    for (const std::filesystem::path& dir : FPlaced) std::filesystem::remove_all(dir);
  }

  const std::filesystem::path& Home() const { return FHome.Path(); }

  // Starts the saver inside `system` (chroot, in a mount namespace of its own that sees this
  // test's X server), with a clean environment; its output goes to `output`.
  TChild StartInside(const std::filesystem::path& system, const std::vector<std::string>& args,
                     const std::filesystem::path& output) {
    // The saver and its home in a folder of this test inside the system's /tmp.
    const std::string inside = "/tmp/portable-test-" + std::to_string(getpid()) + "-" + std::to_string(FPlaced.size());
    const std::filesystem::path placed = system / inside.substr(1);
    std::filesystem::create_directories(placed / "home");
    std::filesystem::create_directories(system / "tmp" / ".X11-unix");
    std::filesystem::copy_file(Home() / "portable.scr", placed / "portable.scr");
    FPlaced.push_back(placed);
    std::string command = "chroot=$(PATH=$PATH:/usr/sbin:/sbin command -v chroot) && "
                          "mount --bind /tmp/.X11-unix '" + (system / "tmp/.X11-unix").string() + "' && " +
                          "mount --rbind /dev '" + (system / "dev").string() + "' && " +
                          "mount -t proc proc '" + (system / "proc").string() + "' && " +
                          "exec env -i DISPLAY=" + X.Display() + " HOME=" + inside + "/home TMPDIR=" + inside +
                          "/home GSETTINGS_BACKEND=memory \"$chroot\" '" + system.string() + "' " + inside + "/portable.scr";
    for (const std::string& arg : args) command += " " + arg;
    std::vector<std::string> argv{"unshare", "--mount", "--propagation", "private"};
    if (geteuid() != 0) argv = {"unshare", "--user", "--map-root-user", "--mount", "--pid", "--fork"};
    argv.insert(argv.end(), {"sh", "-c", command});
    return TChild(argv, {}, false, output);
  }

  bool WaitForColour(int32_t x, int32_t y, uint32_t colour, std::chrono::milliseconds timeout) {
    return FScreen.WaitForColour(x, y, colour, timeout);
  }

  // Whether a window of that exact title shows.
  bool WindowShown(const std::string& title) {
    return PollUntil(10s, [&] {
      return RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, X.Env()) == 0;
    });
  }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
  std::vector<std::filesystem::path> FPlaced;
};

TEST_F(PortablePlayer, NeedsOnlyTheCLibraryOfDebian11AndTheXClientLibraries) {
  const std::string check = (kSource / "scripts" / "check-portable-player").string();
  EXPECT_EQ(RunProgram({check, PortablePlayerPath().string()}), 0);
  // A saver is the player with its package behind it: the same needs.
  EXPECT_EQ(RunProgram({check, (Home() / "portable.scr").string()}), 0);
  // The check finds what the normal player needs of this system (SDL2, the codecs, libstdc++).
  TChild normal({check, PlayerPath().string()}, {}, true);
  EXPECT_EQ(normal.WaitFor(60s), 1);
}

TEST_F(PortablePlayer, ShowsItsPicturesAndCaptionWhereTheSystemHasOnlyTheCLibraryAndX) {
  const std::filesystem::path output = Home() / "bare.txt";
  TChild saver = StartInside(BareSystem(), {"/s"}, output);

  // The first picture fitted over the background, its caption below it in the built-in face.
  ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture; the saver said:\n" << ReadFile(output);
  const TBitmap32 first = FScreen.Shot();
  EXPECT_TRUE(Near(first.Pixel(320, 40), kGreen));
  EXPECT_TRUE(Near(first.Pixel(320, 82), kRed));
  int32_t light = 0;
  for (int32_t y = 400; y < kScreenH; ++y)
    for (int32_t x = 0; x < kScreenW; ++x)
      light += RedComponent(first.Pixel(x, y)) > 200 && BlueComponent(first.Pixel(x, y)) > 200;
  EXPECT_GT(light, 200) << "no caption below the picture";

  // Then the second one.
  ASSERT_TRUE(PollUntil(10s, [&] {
    const TBitmap32 shot = FScreen.Shot();
    return Near(shot.Pixel(320, 240), kBlue) && Near(shot.Pixel(267, 240), kGreen) && Near(shot.Pixel(320, 100), kGreen);
  })) << "no second picture";

  FScreen.Xdotool({"mousemove_relative", "--", "60", "40"});
  const std::optional<int> status = saver.WaitFor(5s);
  ASSERT_TRUE(status) << "the saver still runs after the mouse moved";
  EXPECT_EQ(*status, 0);
  // Each missing library is said once, however often it was wanted (two melodies, the caption on
  // every picture).
  const std::string said = ReadFile(output);
  EXPECT_EQ(LinesMatching(said, "^saver: fontconfig cannot be loaded .*: text is drawn in the built-in DejaVu Sans$"), 1)
      << said;
  EXPECT_EQ(LinesMatching(said, "^saver: libmpv cannot be loaded \\(none of libmpv.so.2, libmpv.so.1 is installed\\)"), 1)
      << said;
  EXPECT_EQ(LinesMatching(said, "^saver: "), 2) << said;
}

TEST_F(PortablePlayer, WithoutGtkConfigurationSaysWhyThereIsNoPanel) {
  const std::filesystem::path output = Home() / "notice.txt";
  TChild saver = StartInside(BareSystem(), {"/c"}, output);
  // Message boxes are titled "Screen Saver" until the package is read.
  ASSERT_TRUE(WindowShown("Screen Saver")) << "no notice; the saver said:\n" << ReadFile(output);
  // The notice's text, drawn dark on light grey in the middle of the screen.
  const TBitmap32 shot = FScreen.Shot();
  int32_t dark = 0;
  for (int32_t y = kScreenH / 2 - 40; y < kScreenH / 2 + 40; ++y)
    for (int32_t x = 0; x < kScreenW; ++x) dark += GreenComponent(shot.Pixel(x, y)) < 0x40 && RedComponent(shot.Pixel(x, y)) < 0x40 &&
                                                    RedComponent(shot.Pixel(x, y - 1 < 0 ? 0 : y - 1)) > 0xC0;
  EXPECT_GT(dark, 20) << "no text in the notice";
  FScreen.Xdotool({"key", "Return"});
  const std::optional<int> status = saver.WaitFor(5s);
  ASSERT_TRUE(status) << "the notice does not end the saver";
  EXPECT_EQ(*status, 0);
  const std::string said = ReadFile(output);
  EXPECT_EQ(LinesMatching(said, "^saver: GTK 3 cannot be loaded \\(libgtk-3.so.0 is not installed\\): the configuration panel is replaced by a notice$"), 1)
      << said;
}

TEST_F(PortablePlayer, WithGtkPresentTheConfigurationPanelOpens) {
  const std::filesystem::path output = Home() / "panel.txt";
  TChild saver = StartInside(GtkSystem(), {"/c"}, output);
  ASSERT_TRUE(WindowShown(kSaverName)) << "no panel; the saver said:\n" << ReadFile(output);
  // With no window manager to give it the keyboard, the panel is given it; Escape closes it.
  FScreen.Xdotool({"search", "--name", std::string("^") + kSaverName + "$", "windowfocus", "--sync", "%1"});
  FScreen.Xdotool({"key", "Escape"});
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the panel does not close";
  EXPECT_EQ(*status, 0);
  const std::string said = ReadFile(output);
  EXPECT_EQ(LinesMatching(said, "GTK 3 cannot be loaded"), 0) << said;
}

// On a newer system (this one: a newer glibc, libmpv.so.2) the same player loads the system's
// libmpv, which brings its own C++ runtime beside the one linked into the player, and draws a
// video into the show.
TEST_F(PortablePlayer, OnThisSystemAVideoPlaysThroughTheSystemsLibmpv) {
  // Two seconds of magenta at 160 x 120, between the red and the blue picture.
  ASSERT_EQ(RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "color=c=magenta:s=160x120:r=25:d=2", "-c:v", "mpeg4", "-q:v", "2",
                        (Home() / "clip.avi").string()}),
            0);
  std::string manifest = Manifest();
  manifest.replace(manifest.find("[[pictures]]\nfile = \"blue.png\""), 0,
                   "[[pictures]]\nfile = \"clip.avi\"\nSizeMode = 2\n\n");
  WriteText(Home() / "video.toml", manifest);
  ASSERT_EQ(RunProgram({SaverkitPath().string(), "build", (Home() / "video.toml").string(), "--player",
                        PortablePlayerPath().string(), "-o", (Home() / "video.scr").string()}),
            0);
  const std::filesystem::path output = Home() / "video.txt";
  TChild saver({(Home() / "video.scr").string(), "/s"}, IsolatedEnv(X, Home()), false, output);
  ASSERT_TRUE(WaitForColour(320, 240, kRed, 10s)) << "no first picture; the saver said:\n" << ReadFile(output);
  EXPECT_TRUE(WaitForColour(320, 240, 0xFFFF00FFu, 10s)) << "no video frame; the saver said:\n" << ReadFile(output);
  EXPECT_TRUE(WaitForColour(320, 240, kBlue, 10s)) << "the show did not move on after the video";
  FScreen.Xdotool({"mousemove_relative", "--", "60", "40"});
  const std::optional<int> status = saver.WaitFor(5s);
  ASSERT_TRUE(status) << "the saver still runs after the mouse moved";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(LinesMatching(ReadFile(output), "cannot be loaded"), 0) << ReadFile(output);
}

}  // namespace
}  // namespace saver::e2e
