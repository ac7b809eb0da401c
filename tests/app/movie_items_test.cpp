// Video and Flash items in a whole run on the headless back end: where the display panel goes,
// how a video's end moves the show on (or loops a show of one video), when the work files go,
// and how a Flash item's Duration decides its end. The players last as long as their files say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "backends/headless/headless_media.h"
#include "backends/headless/headless_platform.h"
#include "backends/headless/video_header.h"
#include "package/item_access.h"
#include "package/package_writer.h"
#include "runtime/timer.h"
#include "settings/settings.h"
#include "support/saver_fixture.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// An uncompressed Flash movie header whose frame is width x height pixels (in twips, 16-bit fields).
void WriteSwf(const fs::path& file, uint32_t width, uint32_t height) {
  const uint32_t nbits = 16, xmax = width * 20, ymax = height * 20;
  std::vector<uint8_t> bits(17, 0);
  uint32_t pos = 0;
  auto put = [&](uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, ++pos)
      if (value >> (count - 1 - i) & 1) bits[pos / 8] |= uint8_t(0x80 >> (pos % 8));
  };
  put(nbits, 5);
  put(0, nbits);
  put(xmax, nbits);
  put(0, nbits);
  put(ymax, nbits);
  std::ofstream out(file, std::ios::binary);
  out << "FWS" << char(6) << testing::Le32(64);
  out.write(reinterpret_cast<const char*>(bits.data()), std::streamsize(bits.size()));
  out << std::string(40, '\0');
}

class MovieItems : public testing::TSaverTest {
 protected:
  void SetUp() override {
    TSaverTest::SetUp();
    Manifest.Strings.Strings[kStringSaverName] = "Movie Saver";
    Manifest.Fixed.Seconds = 5;
    Manifest.Fixed.StartWithFirst = 1;
    Manifest.Fixed.DisplayOrder = 0;  // in order
    testing::WriteBytes(Dir / "picture.bmp", testing::BmpBytes(0xFFFFFF, 8, 8));
  }

  void Add(const std::string& file, const std::string& ext, int32_t sizeMode = 2, int32_t duration = -1) {
    AddItem(file, ext, sizeMode, duration);
  }

  // Runs the full-screen saver until Escape at `endAt` virtual milliseconds after the start;
  // `during` runs at the given times of the run.
  void Run(uint64_t endAt, std::vector<std::pair<uint64_t, std::function<void()>>> during = {}) {
    const fs::path saver = Build("movie.scr");
    NewPlatform();
    Platform->Media.FailingPlays = failingPlays;
    if (withMovies) {
      movies = std::make_unique<THeadlessMovies>(Platform->Clock);
      movies->Available = moviesAvailable;
      movies->Lengths = movieLengths;
      Platform->Services().Movies = movies.get();
    }
    Platform->PressKey(THeadlessOptions{}.StartTime + endAt, VK_ESCAPE);
    std::vector<std::unique_ptr<TTimer>> timers;
    for (auto& [at, fn] : during) {
      auto timer = std::make_unique<TTimer>(Platform->Loop, int32_t(at));
      TTimer* raw = timer.get();
      timer->OnTimer = [raw, fn = fn] {
        raw->SetEnabled(false);
        fn();
      };
      timer->SetEnabled(true);
      timers.push_back(std::move(timer));
    }
    TStartInfo start{saver.string(), saver.string(), {"/s"}};
    TRandom random;
    TApplication application(Platform->Services(), start, random);
    Application = &application;
    application.Run();
    Application = nullptr;
  }

  // The run of Run(), while it runs.
  TApplication* Application = nullptr;

  // The operations of MPlay, as "op file" at their virtual time since the start.
  std::vector<std::string> VideoLog() const {
    std::vector<std::string> log;
    for (const TMediaLogEntry& e : Platform->Media.Log) {
      if (e.Player != "MPlay") continue;
      std::string line = std::to_string(e.Time - 1000) + " " + e.Op;
      if (e.Op == "volume") line += " " + std::to_string(e.Value);
      log.push_back(line);
    }
    return log;
  }
  bool withMovies = false, moviesAvailable = true;
  std::map<std::string, uint64_t> movieLengths;
  std::set<std::string> failingPlays;
  std::unique_ptr<THeadlessMovies> movies;
};

TEST_F(MovieItems, ASingleVideoPlaysForEverInItsCentredPanel) {
  testing::WriteBytes(Dir / "clip.avi", testing::AviHead(50, 640, 480));  // two seconds
  Add("clip.avi", ".avi");
  Manifest.Fixed.MuteVideo = 1;
  TRect panel;
  bool present = false;
  Run(7000, {{3000, [&] {
                panel = Platform->Media.DisplayRects["MPlay"];
                present = WorkFileExists("SSIMG.avi");
              }}});
  // 641 x 481 at the centre of the 1024 x 768 screen, the video stretched to it.
  EXPECT_EQ(panel, (TRect{192, 144, 833, 625}));
  EXPECT_TRUE(present);
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 volume 0", "0 play", "2000 notify", "2000 rewind",
                                                  "2000 play", "4000 notify", "4000 rewind", "4000 play",
                                                  "6000 notify", "6000 rewind", "6000 play", "7000 close"}));
  // The finish closes the video and deletes its work file.
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, AVideoAmongOthersMovesTheShowOnAtItsEndAndItsWorkFileGoes) {
  testing::WriteBytes(Dir / "short.avi", testing::AviHead(50, 320, 240));  // two seconds
  testing::WriteBytes(Dir / "long.avi", testing::AviHead(75, 320, 240));   // three seconds
  Add("short.avi", ".avi");
  Add("long.avi", ".avi", 1);
  std::vector<bool> present;
  TRect fullPanel;
  Run(5500, {{1000, [&] { present.push_back(WorkFileExists("SSIMG.avi")); }},
             {2500, [&] { fullPanel = Platform->Media.DisplayRects["MPlay"]; }}});
  // The second starts 1 ms after the first one's end; nothing is muted.
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "2000 notify", "2000 close", "2001 open",
                                                  "2001 play", "5001 notify", "5001 close", "5002 open",
                                                  "5002 play", "5500 close"}));
  EXPECT_EQ(present, std::vector<bool>{true});
  EXPECT_EQ(fullPanel, (TRect{0, 0, 1024, 768}));  // size mode 1 fills the screen
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, PhoneVideosPlayForTheirLengthInPanelsOfTheirSize) {
  // An MPEG-4 file of two seconds at 640 x 360 and a WebM file of three at 320 x 240, centred at
  // their own size; the show goes on at the end of each.
  testing::WriteBytes(Dir / "phone.mp4", testing::Mp4Head(2000, 640, 360));
  testing::WriteBytes(Dir / "screen.webm", testing::WebmHead(3000, 320, 240));
  Add("phone.mp4", ".mp4");
  Add("screen.webm", ".webm");
  std::vector<TRect> panels;
  auto look = [&] { panels.push_back(Platform->Media.DisplayRects["MPlay"]); };
  Run(5500, {{1000, look}, {3000, look}});
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "2000 notify", "2000 close", "2001 open",
                                                  "2001 play", "5001 notify", "5001 close", "5002 open",
                                                  "5002 play", "5500 close"}));
  EXPECT_EQ(panels, (std::vector<TRect>{TRect{192, 204, 833, 565}, TRect{352, 264, 673, 505}}));
  EXPECT_FALSE(WorkFileExists("SSIMG.mp4"));
  EXPECT_FALSE(WorkFileExists("SSIMG.webm"));
}

TEST_F(MovieItems, TheVideoHeadersOfRealFilesGiveTheirLengthAndSize) {
  // Files as a recorder writes them, made by ffmpeg: one and a half seconds of 320 x 240.
  struct TCase {
    const char* File;
    const char* Codec;
  } const cases[] = {{"h264.mp4", "libx264 -pix_fmt yuv420p"}, {"h264.mov", "libx264 -pix_fmt yuv420p"},
                     {"h264.mkv", "libx264 -pix_fmt yuv420p"}, {"vp8.webm", "libvpx"},
                     {"mjpeg.avi", "mjpeg"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const fs::path file = Dir / c.File;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=320x240:d=1.5:r=10 "
                                "-c:v " + std::string(c.Codec) + " '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::optional<TVideoHeader> header = ReadVideoHeader(file.string());
    ASSERT_TRUE(header);
    EXPECT_NEAR(double(header->LengthMs), 1500.0, 100.0);
    EXPECT_EQ(header->Width, 320);
    EXPECT_EQ(header->Height, 240);
  }
  // Not a video, or cut short: nothing.
  testing::WriteBytes(Dir / "text.mp4", "just some text, not a video at all");
  EXPECT_FALSE(ReadVideoHeader((Dir / "text.mp4").string()));
  const std::string mp4 = testing::Mp4Head(2000, 640, 360), webm = testing::WebmHead(3000, 320, 240);
  for (size_t cut : {size_t(8), mp4.size() / 2, mp4.size() - 1}) {
    testing::WriteBytes(Dir / "cut.mp4", mp4.substr(0, cut));
    EXPECT_FALSE(ReadVideoHeader((Dir / "cut.mp4").string())) << cut;
  }
  for (size_t cut : {size_t(4), size_t(30), size_t(40)}) {
    testing::WriteBytes(Dir / "cut.webm", webm.substr(0, cut));
    EXPECT_FALSE(ReadVideoHeader((Dir / "cut.webm").string())) << cut;
  }
}

TEST_F(MovieItems, AVideoThatCannotOpenIsSkippedAndTheShowGoesOn) {
  std::ofstream(Dir / "broken.avi", std::ios::binary) << "not a video at all";
  Add("broken.avi", ".avi");
  Add("picture.bmp", ".bmp");
  Manifest.Fixed.StartWithFirst = 0;  // else item 0 would come only at the start
  std::vector<uint32_t> centre;
  auto look = [&] { centre.push_back(Platform->Windows.MainWindow().Surface().Bitmap().Pixel(512, 384) & 0xFFFFFF); };
  Run(12000, {{1000, look}, {6000, look}, {11000, look}});
  // The background while the video fails, the 8 x 8 white picture, the background again.
  EXPECT_EQ(centre, (std::vector<uint32_t>{0, 0xFFFFFF, 0}));
  // Tried at the start and again after the picture's five seconds; never played.
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "10000 open"}));
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, AVideoThatCannotPlayNeitherLoopsNorRacesThroughTheShow) {
  testing::WriteBytes(Dir / "clip.avi", testing::AviHead(50, 320, 240));
  Add("clip.avi", ".avi");
  failingPlays = {"SSIMG.avi"};
  Run(12000);
  // Alone, it stays as it is after its failure.
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "1 notify", "12000 close"}));
  // Among others, the show moves on after the usual five seconds, not at once.
  testing::WriteBytes(Dir / "other.avi", testing::AviHead(50, 320, 240));
  Add("other.avi", ".avi");
  Run(12000);
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "1 notify", "1 close", "5001 open",
                                                  "5001 play", "5002 notify", "5002 close", "10002 open",
                                                  "10002 play", "10003 notify", "10003 close"}));
}

TEST_F(MovieItems, EscapeDuringAVideoClosesItBeforeTheMusic) {
  testing::WriteBytes(Dir / "clip.avi", testing::AviHead(250, 320, 240));  // ten seconds
  Add("clip.avi", ".avi");
  Add("picture.bmp", ".bmp");
  Run(1500);
  ASSERT_FALSE(Platform->Media.Log.empty());
  EXPECT_EQ(Platform->Media.Log.back().Player, "MPlay");
  EXPECT_EQ(Platform->Media.Log.back().Op, "close");
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

// How a screen locker ends a saver: the same stop as the user's, the video closed and its work
// file gone.
TEST_F(MovieItems, TheHostsCloseDuringAVideoClosesItAndItsWorkFileGoes) {
  testing::WriteBytes(Dir / "clip.avi", testing::AviHead(250, 320, 240));  // ten seconds
  Add("clip.avi", ".avi");
  Add("picture.bmp", ".bmp");
  bool playing = false;
  Run(9000, {{1500, [&] {
                playing = WorkFileExists("SSIMG.avi");
                Application->CloseForHost();
              }}});
  EXPECT_TRUE(playing);
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "1500 close"}));
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, AFlashItemEndsByItsDurationOrWhenItStops) {
  WriteSwf(Dir / "movie.swf", 550, 400);
  withMovies = true;
  struct TCase {
    const char* Name;
    int32_t Duration;
    uint64_t MovieMs;
    uint64_t EndMin, EndMax;  // when the movie stops, after its start
  } const cases[] = {
      {"watched: ends with the movie", -1, 2000, 2000, 2100},
      {"unwatched: Seconds", -2, 2000, 5000, 5000},
      {"0: the movie's end first", 0, 2000, 2000, 2100},
      {"0: Seconds first", 0, 8000, 5000, 5000},
      {"own duration first", 3, 8000, 3000, 3000},
      {"watched: a long movie", -1, 8000, 8000, 8100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Manifest.Pictures.clear();
    Add("picture.bmp", ".bmp");
    Add("movie.swf", ".swf", 2, c.Duration);
    Add("picture.bmp", ".bmp");
    movieLengths = {{"SSIMG.swf", c.MovieMs}};
    TRect bounds;
    Run(15000, {{5500, [&] { bounds = movies->Bounds; }}});
    ASSERT_GE(movies->Log.size(), 2u);
    EXPECT_EQ(movies->Log[0].Op, "play");
    EXPECT_EQ(movies->Log[0].Time, 6000u);  // after the first picture's five seconds
    EXPECT_EQ(movies->Log[1].Op, "stop");
    EXPECT_GE(movies->Log[1].Time - movies->Log[0].Time, c.EndMin);
    EXPECT_LE(movies->Log[1].Time - movies->Log[0].Time, c.EndMax);
    // The panel from the movie's own frame, one pixel larger, centred; the movie file stays.
    EXPECT_EQ(bounds, (TRect{237, 184, 788, 585}));
    EXPECT_TRUE(WorkFileExists("SSIMG.swf"));
  }
}

TEST_F(MovieItems, WithoutAMoviePlayerAFlashItemIsSkippedUnextracted) {
  WriteSwf(Dir / "movie.swf", 550, 400);
  Add("movie.swf", ".swf");
  Add("picture.bmp", ".bmp");
  for (bool platformHasPlayers : {false, true}) {
    SCOPED_TRACE(platformHasPlayers);
    withMovies = platformHasPlayers;
    moviesAvailable = false;
    Run(7000);
    EXPECT_FALSE(WorkFileExists("SSIMG.swf"));
    if (movies) {
      EXPECT_EQ(movies->Created, 0);
    }
    // The show went on to the picture: 8 x 8 white at the centre.
    EXPECT_EQ(Platform->Windows.MainWindow().Surface().Bitmap().Pixel(512, 384) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(MovieItems, APackageWithAFlashBlockReadiesItsPlayerBeforeTheShow) {
  WriteSwf(Dir / "movie.swf", 550, 400);
  testing::WriteBytes(Dir / "control.ocx", "a control file");
  Add("picture.bmp", ".bmp");
  Add("movie.swf", ".swf");
  withMovies = true;
  movieLengths = {{"SSIMG.swf", 1000}};
  for (const bool carried : {false, true}) {
    SCOPED_TRACE(carried);
    Manifest.Flash.Path = carried ? Dir / "control.ocx" : fs::path();
    Run(7000);
    if (!carried) {
      EXPECT_TRUE(movies->Prepared.empty()) << "nothing to ready without a Flash block";
      continue;
    }
    ASSERT_EQ(movies->Prepared.size(), 1u);
    const TMoviePlayerBlock& block = movies->Prepared[0];
    EXPECT_EQ(block.Size, 14);
    EXPECT_TRUE(block.HasMovies);
    std::ifstream in(Dir / "movie.scr", std::ios::binary);
    in.seekg(block.Position);
    std::string bytes(14, '\0');
    in.read(bytes.data(), 14);
    EXPECT_EQ(bytes, "a control file");
    EXPECT_TRUE(movies->Installs.empty());
    // Readied before the first picture, and the movie plays as its item comes.
    ASSERT_FALSE(movies->Log.empty());
    EXPECT_EQ(movies->Log[0].Op, "play");
  }
}

TEST_F(MovieItems, AMissingControlIsInstalledOnceAndTheStartTriedAgain) {
  WriteSwf(Dir / "movie.swf", 550, 400);
  testing::WriteBytes(Dir / "control.ocx", "a control file");
  Manifest.Flash.Path = Dir / "control.ocx";
  Add("movie.swf", ".swf");
  Add("picture.bmp", ".bmp");
  movieLengths = {{"SSIMG.swf", 1000}};
  for (const bool installable : {true, false}) {
    SCOPED_TRACE(installable);
    const fs::path saver = Build("movie.scr");
    NewPlatform();
    movies = std::make_unique<THeadlessMovies>(Platform->Clock);
    movies->Installed = false;
    movies->InstallWorks = installable;
    movies->Lengths = movieLengths;
    Platform->Services().Movies = movies.get();
    Platform->PressKey(THeadlessOptions{}.StartTime + 4000, VK_ESCAPE);
    TStartInfo start{saver.string(), saver.string(), {"/s"}};
    TRandom random;
    const int status = RunSaver(Platform->Services(), start, random);
    // One installation, of the running program's own block, with its messages on.
    EXPECT_EQ(movies->Installs, (std::vector<std::pair<std::string, bool>>{{"", true}}));
    EXPECT_EQ(movies->Prepared.size(), 2u);
    if (installable) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(Platform->Dialogs.Shown.empty());
      ASSERT_FALSE(movies->Log.empty()) << "the show did not start the second time";
      EXPECT_EQ(movies->Log[0].Op, "play");
      continue;
    }
    // Still missing: the message, and the program ends without a show.
    EXPECT_NE(status, 0);
    ASSERT_EQ(Platform->Dialogs.Shown.size(), 1u);
    EXPECT_EQ(Platform->Dialogs.Shown[0].Text, "Unable to find Macromedia Shockwave Flash.");
    EXPECT_EQ(Platform->Dialogs.Shown[0].Caption, "Screen Saver");
    EXPECT_EQ(Platform->Dialogs.Shown[0].Icon, TMessageIcon::Warning);
    EXPECT_TRUE(movies->Log.empty());
  }
}

TEST_F(MovieItems, AFlashMoviesSoundFollowsTheMuteSettings) {
  WriteSwf(Dir / "movie.swf", 550, 400);
  Add("movie.swf", ".swf");
  Add("picture.bmp", ".bmp");
  withMovies = true;
  movieLengths = {{"SSIMG.swf", 1000}};
  struct TCase {
    uint8_t MuteVideo, Mute;
    bool Muted;
  } const cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.MuteVideo) + " " + std::to_string(c.Mute));
    Manifest.Fixed.MuteVideo = c.MuteVideo;
    Manifest.Fixed.Mute = c.Mute;
    Run(3000);
    ASSERT_FALSE(movies->Log.empty());
    EXPECT_EQ(movies->Muted, c.Muted);
  }
}

}  // namespace
}  // namespace saver
