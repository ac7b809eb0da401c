// Sound and video in the real player under a private Xvfb, with no sound device: a video item made
// by ffmpeg shows its frames inside the display panel and the show moves on after it; the music
// keeps time all the same, each melody starting when the one before has been heard.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "e2e_support.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kMagenta = 0xFFFF00FFu;

// 8-bit mono silence of `ms` milliseconds at `rate` samples a second.
void WriteWav(const std::filesystem::path& file, uint32_t rate, uint32_t ms) {
  const uint32_t samples = rate * ms / 1000;
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
    return s;
  };
  std::ofstream(file, std::ios::binary) << "RIFF" << le(36 + samples, 4) << "WAVEfmt " << le(16, 4) << le(1, 2)
                                        << le(1, 2) << le(rate, 4) << le(rate, 4) << le(1, 2) << le(8, 2) << "data"
                                        << le(samples, 4) << std::string(samples, '\x80');
}

class MediaOnXvfb : public ::testing::Test {
 protected:
  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }
  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path Saver() const { return Home() / "media.scr"; }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
};

TEST_F(MediaOnXvfb, AVideoPlaysInItsPanelAndTheShowMovesOnAfterIt) {
  WritePicture(Home() / "red.png", 200, 100, kRed);
  WritePicture(Home() / "blue.png", 100, 100, kBlue);
  // Two seconds of magenta at 160 x 120: in size mode 2 a 161 x 121 panel at (240, 180).
  ASSERT_EQ(RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "color=c=magenta:s=160x120:r=25:d=2", "-c:v", "mpeg4", "-q:v", "2",
                        (Home() / "clip.avi").string()}),
            0);
  BuildSaver(Home(), R"(strings = ["Media Saver"]
[fixed]
Seconds = 1
DisplayOrder = 0
StartWithFirst = 1
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
MuteVideo = 1

[[pictures]]
file = "red.png"
SizeMode = 0

[[pictures]]
file = "clip.avi"
SizeMode = 2

[[pictures]]
file = "blue.png"
SizeMode = 4
)", Saver());
  TChild saver({Saver().string(), "/s"}, IsolatedEnv(X, Home()));
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kRed, 10s)) << "no first picture";
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kMagenta, 10s)) << "no video frame";
  const auto videoSeen = Clock::now();
  TBitmap32 shot = FScreen.Shot();
  // The frames fill the panel, and the background (not the red picture) is around it.
  for (const auto& [x, y] : {std::pair{241, 181}, {399, 181}, {241, 299}, {399, 299}, {320, 240}})
    EXPECT_TRUE(Near(shot.Pixel(x, y), kMagenta)) << x << "," << y << ": " << Hex(shot.Pixel(x, y));
  for (const auto& [x, y] : {std::pair{237, 240}, {404, 240}, {320, 177}, {320, 304}, {20, 240}})
    EXPECT_TRUE(Near(shot.Pixel(x, y), kGreen)) << x << "," << y << ": " << Hex(shot.Pixel(x, y));
  EXPECT_EQ(FilesStartingWith(WorkFolderOf(Home()), {"SSIMG"}), std::vector<std::string>{"SSIMG.avi"});
  // The video's end brings the next item, and its work file goes.
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kBlue, 10s)) << "the show did not move on after the video";
  EXPECT_GE(Clock::now() - videoSeen, 1200ms) << "the video did not play its two seconds";
  EXPECT_TRUE(PollUntil(2s, [&] { return FilesStartingWith(WorkFolderOf(Home()), {"SSIMG"}).empty(); }));
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(5s));
}

TEST_F(MediaOnXvfb, WithoutASoundDeviceTheMusicStillKeepsTime) {
  WritePicture(Home() / "red.png", 200, 100, kRed);
  // Sizes tell the two melodies' work files apart: 1.0 s at 8000 samples a second, 1.5 s at 11025.
  WriteWav(Home() / "one.wav", 8000, 1000);
  WriteWav(Home() / "two.wav", 11025, 1500);
  const uintmax_t sizeOne = std::filesystem::file_size(Home() / "one.wav");
  const uintmax_t sizeTwo = std::filesystem::file_size(Home() / "two.wav");
  BuildSaver(Home(), R"(strings = ["Music Saver"]
[fixed]
Seconds = 60
Loop = 0
ShuffleMelody = 0

[[pictures]]
file = "red.png"

[[music]]
file = "one.wav"

[[music]]
file = "two.wav"
)", Saver());
  TChild saver({Saver().string(), "/s"}, IsolatedEnv(X, Home()));
  // The melody playing is the work file "SSSND.wav" in the run's folder: follow its size over time.
  ASSERT_TRUE(PollUntil(5s, [&] { return RunFolders(Home()).size() == 1; })) << "no run folder";
  const std::filesystem::path work = RunFolders(Home())[0] / "SSSND.wav";
  std::vector<std::pair<uintmax_t, Clock::time_point>> changes;  // size (0: none) and since when
  const auto end = Clock::now() + 8s;
  bool secondHeard = false;
  while (Clock::now() < end) {
    std::error_code error;
    const uintmax_t size = std::filesystem::exists(work, error) ? std::filesystem::file_size(work, error) : 0;
    if (changes.empty() || changes.back().first != size) changes.emplace_back(size, Clock::now());
    secondHeard = secondHeard || size == sizeTwo;
    if (secondHeard && size == 0) break;
    std::this_thread::sleep_for(10ms);
  }
  // Before the first melody and between two melodies the file is missing for a moment: only the
  // last "none" counts.
  std::vector<uintmax_t> sizes;
  for (size_t i = 0; i < changes.size(); ++i)
    if (changes[i].first != 0 || i + 1 == changes.size()) sizes.push_back(changes[i].first);
  // The first melody, the second, and no file once both have been heard.
  ASSERT_EQ(sizes, (std::vector<uintmax_t>{sizeOne, sizeTwo, 0}));
  auto since = [&](uintmax_t size) {
    for (const auto& change : changes)
      if (change.first == size) return change.second;
    return Clock::time_point{};
  };
  const auto first = std::chrono::duration_cast<std::chrono::milliseconds>(since(sizeTwo) - since(sizeOne));
  const auto second = std::chrono::duration_cast<std::chrono::milliseconds>(changes.back().second - since(sizeTwo));
  EXPECT_GE(first.count(), 900);
  EXPECT_LE(first.count(), 1900);
  EXPECT_GE(second.count(), 1400);
  EXPECT_LE(second.count(), 2400);
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(5s));
}

}  // namespace
}  // namespace saver::e2e
