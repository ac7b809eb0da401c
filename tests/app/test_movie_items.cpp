// Video and Flash items in a whole run on the headless back end: where the display panel goes,
// how a video's end moves the show on (or loops a show of one video), when the work files go,
// and how a Flash item's Duration decides its end. The players last as long as their files say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "backends/headless/headless_media.h"
#include "backends/headless/headless_platform.h"
#include "package/item_access.h"
#include "package/package_writer.h"
#include "runtime/timer.h"
#include "settings/settings.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The head of an AVI file: its main header says `frames` frames of 40 ms at width x height.
void WriteAvi(const fs::path& file, uint32_t frames, uint32_t width, uint32_t height) {
  std::string avih = Le32(40000) + Le32(0) + Le32(0) + Le32(0) + Le32(frames) + Le32(0) + Le32(1) + Le32(0) +
                     Le32(width) + Le32(height) + std::string(16, '\0');
  std::string hdrl = "hdrl" + std::string("avih") + Le32(uint32_t(avih.size())) + avih;
  std::string riff = "AVI " + std::string("LIST") + Le32(uint32_t(hdrl.size())) + hdrl;
  std::ofstream(file, std::ios::binary) << "RIFF" << Le32(uint32_t(riff.size())) << riff;
}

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
  out << "FWS" << char(6) << Le32(64);
  out.write(reinterpret_cast<const char*>(bits.data()), std::streamsize(bits.size()));
  out << std::string(40, '\0');
}

// An 8 x 8 white 24-bit bitmap.
void WriteBmp(const fs::path& file) {
  const std::string pixels(8 * 8 * 3, '\xff');
  std::string bmp = "BM" + Le32(uint32_t(54 + pixels.size())) + Le32(0) + Le32(54) + Le32(40) + Le32(8) + Le32(8);
  bmp += std::string("\x01\x00\x18\x00", 4) + Le32(0) + Le32(uint32_t(pixels.size())) + Le32(2835) + Le32(2835) +
         Le32(0) + Le32(0) + pixels;
  std::ofstream(file, std::ios::binary) << bmp;
}

class MovieItems : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "work");
    player = dir / "player";
    std::ofstream(player, std::ios::binary) << std::string(4096, '\x7f');
    manifest = DefaultManifest();
    manifest.Strings.Strings[kStringSaverName] = "Movie Saver";
    manifest.Fixed.Seconds = 5;
    manifest.Fixed.StartWithFirst = 1;
    manifest.Fixed.DisplayOrder = 0;  // in order
    WriteBmp(dir / "picture.bmp");
  }

  void Add(const std::string& file, const std::string& ext, int32_t sizeMode = 2, int32_t duration = -1) {
    TManifestPicture item;
    item.File.Path = dir / file;
    item.Entry = DefaultPictureEntry();
    item.Entry.Ext = ext;
    item.Entry.SizeMode = sizeMode;
    item.Entry.Duration = duration;
    manifest.Pictures.push_back(item);
  }

  // Runs the full-screen saver until Escape at `endAt` virtual milliseconds after the start;
  // `during` runs at the given times of the run.
  void Run(uint64_t endAt, std::vector<std::pair<uint64_t, std::function<void()>>> during = {}) {
    const fs::path saver = dir / "movie.scr";
    BuildSaver(manifest, player, saver);
    THeadlessOptions options;
    options.WorkFolder = (dir / "work").string();
    platform = std::make_unique<THeadlessPlatform>(options);
    platform->Services().Settings = &store;
    platform->Media.FailingPlays = failingPlays;
    if (withMovies) {
      movies = std::make_unique<THeadlessMovies>(platform->Clock);
      movies->Available = moviesAvailable;
      movies->Lengths = movieLengths;
      platform->Services().Movies = movies.get();
    }
    platform->PressKey(options.StartTime + endAt, VK_ESCAPE);
    std::vector<std::unique_ptr<TTimer>> timers;
    for (auto& [at, fn] : during) {
      auto timer = std::make_unique<TTimer>(platform->Loop, int32_t(at));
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
    RunSaver(platform->Services(), start, random);
  }

  // The operations of MPlay, as "op file" at their virtual time since the start.
  std::vector<std::string> VideoLog() const {
    std::vector<std::string> log;
    for (const TMediaLogEntry& e : platform->Media.Log) {
      if (e.Player != "MPlay") continue;
      std::string line = std::to_string(e.Time - 1000) + " " + e.Op;
      if (e.Op == "volume") line += " " + std::to_string(e.Value);
      log.push_back(line);
    }
    return log;
  }
  bool WorkFileExists(const std::string& name) const { return fs::exists(dir / "work" / name); }

  testing::TTempFolder folder{"movies-"};
  fs::path dir = folder.Path(), player;
  TManifest manifest;
  TMemorySettingsStore store;
  std::unique_ptr<THeadlessPlatform> platform;
  bool withMovies = false, moviesAvailable = true;
  std::map<std::string, uint64_t> movieLengths;
  std::set<std::string> failingPlays;
  std::unique_ptr<THeadlessMovies> movies;
};

TEST_F(MovieItems, ASingleVideoPlaysForEverInItsCentredPanel) {
  WriteAvi(dir / "clip.avi", 50, 640, 480);  // two seconds
  Add("clip.avi", ".avi");
  manifest.Fixed.MuteVideo = 1;
  TRect panel;
  bool present = false;
  Run(7000, {{3000, [&] {
                panel = platform->Media.DisplayRects["MPlay"];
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
  WriteAvi(dir / "short.avi", 50, 320, 240);  // two seconds
  WriteAvi(dir / "long.avi", 75, 320, 240);   // three seconds
  Add("short.avi", ".avi");
  Add("long.avi", ".avi", 1);
  std::vector<bool> present;
  TRect fullPanel;
  Run(5500, {{1000, [&] { present.push_back(WorkFileExists("SSIMG.avi")); }},
             {2500, [&] { fullPanel = platform->Media.DisplayRects["MPlay"]; }}});
  // The second starts 1 ms after the first one's end; nothing is muted.
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "2000 notify", "2000 close", "2001 open",
                                                  "2001 play", "5001 notify", "5001 close", "5002 open",
                                                  "5002 play", "5500 close"}));
  EXPECT_EQ(present, std::vector<bool>{true});
  EXPECT_EQ(fullPanel, (TRect{0, 0, 1024, 768}));  // size mode 1 fills the screen
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, AVideoThatCannotOpenIsSkippedAndTheShowGoesOn) {
  std::ofstream(dir / "broken.avi", std::ios::binary) << "not a video at all";
  Add("broken.avi", ".avi");
  Add("picture.bmp", ".bmp");
  manifest.Fixed.StartWithFirst = 0;  // else item 0 would come only at the start
  std::vector<uint32_t> centre;
  auto look = [&] { centre.push_back(platform->Windows.MainWindow().Surface().Bitmap().Pixel(512, 384) & 0xFFFFFF); };
  Run(12000, {{1000, look}, {6000, look}, {11000, look}});
  // The background while the video fails, the 8 x 8 white picture, the background again.
  EXPECT_EQ(centre, (std::vector<uint32_t>{0, 0xFFFFFF, 0}));
  // Tried at the start and again after the picture's five seconds; never played.
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "10000 open"}));
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, AVideoThatCannotPlayNeitherLoopsNorRacesThroughTheShow) {
  WriteAvi(dir / "clip.avi", 50, 320, 240);
  Add("clip.avi", ".avi");
  failingPlays = {"SSIMG.avi"};
  Run(12000);
  // Alone, it stays as it is after its failure.
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "1 notify", "12000 close"}));
  // Among others, the show moves on after the usual five seconds, not at once.
  WriteAvi(dir / "other.avi", 50, 320, 240);
  Add("other.avi", ".avi");
  Run(12000);
  EXPECT_EQ(VideoLog(), (std::vector<std::string>{"0 open", "0 play", "1 notify", "1 close", "5001 open",
                                                  "5001 play", "5002 notify", "5002 close", "10002 open",
                                                  "10002 play", "10003 notify", "10003 close"}));
}

TEST_F(MovieItems, EscapeDuringAVideoClosesItBeforeTheMusic) {
  WriteAvi(dir / "clip.avi", 250, 320, 240);  // ten seconds
  Add("clip.avi", ".avi");
  Add("picture.bmp", ".bmp");
  Run(1500);
  ASSERT_FALSE(platform->Media.Log.empty());
  EXPECT_EQ(platform->Media.Log.back().Player, "MPlay");
  EXPECT_EQ(platform->Media.Log.back().Op, "close");
  EXPECT_FALSE(WorkFileExists("SSIMG.avi"));
}

TEST_F(MovieItems, AFlashItemEndsByItsDurationOrWhenItStops) {
  WriteSwf(dir / "movie.swf", 550, 400);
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
    manifest.Pictures.clear();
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
  WriteSwf(dir / "movie.swf", 550, 400);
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
    EXPECT_EQ(platform->Windows.MainWindow().Surface().Bitmap().Pixel(512, 384) & 0xFFFFFF, 0xFFFFFFu);
  }
}

}  // namespace
}  // namespace saver
