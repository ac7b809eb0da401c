// Flash movies in the real player under a private Xvfb: a movie made here (a square crossing the
// stage) plays in its display panel in the web Flash player, and its item ends as its Duration
// says; a movie that cannot be loaded is skipped, a web process that dies skips its item, nothing
// of the web engine outlives the saver, and the movie reaches no address of any kind.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "e2e_support.h"
#include "support/swf_maker.h"

namespace saver::e2e {
namespace {

using namespace std::chrono_literals;
using testing::MakeSwf;
using testing::TSwfSpec;

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
// The movie: a 320 x 240 stage of this colour, and a 40 x 40 square crossing it at mid-height.
constexpr uint32_t kStage = 0x203040, kSquare = 0xF02010;
constexpr int32_t kStageW = 320, kStageH = 240, kSquareSize = 40;
// Size mode 2 centres a panel one pixel larger than the movie: (160, 120) to (481, 361).
constexpr int32_t kPanelLeft = 160, kPanelTop = 120;
// The web engine starts, and compiles the player's WebAssembly, with the show: on a busy machine
// that takes a while.
constexpr auto kMovieDue = 90s;

TSwfSpec Movie(int frames, bool stopAtEnd, bool compressed) {
  TSwfSpec spec;
  spec.Width = kStageW;
  spec.Height = kStageH;
  spec.ShapeWidth = spec.ShapeHeight = kSquareSize;
  spec.Background = kStage;
  spec.ShapeColour = kSquare;
  spec.Frames = frames;
  spec.FrameRate = 24;
  spec.StopAtEnd = stopAtEnd;
  spec.Compressed = compressed;
  return spec;
}

void WriteMovie(const std::filesystem::path& file, const TSwfSpec& spec) {
  const std::vector<uint8_t> bytes = MakeSwf(spec);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Manifest(const std::string& movieFields, int seconds, const std::string& movieFile = "movie.swf",
                     const std::string& fixedExtra = "") {
  std::ostringstream m;
  m << "strings = [\"Flash Saver\"]\n[fixed]\n" << fixedExtra << "Seconds = " << seconds
    << "\nDisplayOrder = 0\nStartWithFirst = 1\nGradientStyle = 1\nBackColor1 = 0x00FF00\nBackColor2 = 0x00FF00\n"
    << "MuteVideo = 1\n\n[[pictures]]\nfile = \"red.png\"\nSizeMode = 0\nDuration = 1\n\n"
    << "[[pictures]]\nfile = \"" << movieFile << "\"\nSizeMode = 2\n" << movieFields << "\n\n"
    << "[[pictures]]\nfile = \"blue.png\"\nSizeMode = 0\n";
  return m.str();
}

// The square's left edge on the panel's middle row, in stage pixels; -1 when it is not there.
int32_t SquareLeft(const TBitmap32& shot) {
  const int32_t y = kPanelTop + kStageH / 2;
  for (int32_t x = kPanelLeft; x < kPanelLeft + kStageW + 1; ++x)
    if (Near(shot.Pixel(x, y), 0xFF000000u | kSquare, 40)) return x - kPanelLeft;
  return -1;
}

bool MovieShown(const TBitmap32& shot) {
  return Near(shot.Pixel(kPanelLeft + 6, kPanelTop + 6), 0xFF000000u | kStage, 24);
}

// The saver's children whose command name begins with `prefix` (the web engine's processes).
std::set<pid_t> ChildrenNamed(pid_t parent, const std::string& prefix) {
  std::set<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && comm.rfind(prefix, 0) == 0 && state != 'Z') found.insert(pid_t(std::stoi(name)));
  }
  return found;
}

bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class FlashOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(Home() / "red.png", 64, 48, kRed);
    WritePicture(Home() / "blue.png", 64, 48, kBlue);
  }
  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }
  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path Saver() const { return Home() / "flash.scr"; }
  std::filesystem::path Output() const { return Home() / "saver.out"; }
  std::string OutputText() const {
    std::ifstream in(Output());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  TChild Start() { return TChild({Saver().string(), "/s"}, IsolatedEnv(X, Home()), false, Output()); }
  bool WaitForMovie() {
    return PollUntil(kMovieDue, [&] { return MovieShown(FScreen.Shot()); }, 100ms);
  }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
};

TEST_F(FlashOnXvfb, TheSquareMovesAndAMovieThatStopsEndsItsItem) {
  // Three seconds at 24 frames a second, a stop on the last frame; the show's own time is long.
  WriteMovie(Home() / "movie.swf", Movie(72, true, true));
  BuildSaver(Home(), Manifest("Duration = -1", 120), Saver());
  TChild saver = Start();
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kRed, 30s)) << "no first picture";
  ASSERT_TRUE(WaitForMovie()) << "the movie never showed\n" << OutputText();
  // Two moments: the square has moved to the right between them.
  int32_t first = -1;
  ASSERT_TRUE(PollUntil(10s, [&] { return (first = SquareLeft(FScreen.Shot())) >= 0; })) << "no square";
  int32_t later = first;
  ASSERT_TRUE(PollUntil(10s, [&] {
    later = SquareLeft(FScreen.Shot());
    return later > first;
  })) << "the square stays at " << first;
  // The player's files were read from the saver into the run's work folder.
  ASSERT_EQ(RunFolders(Home()).size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(RunFolders(Home())[0] / "flash-player" / "ruffle.js"));
  // Around the square the movie's stage, around the panel the show's background.
  const TBitmap32 shot = FScreen.Shot();
  EXPECT_TRUE(Near(shot.Pixel(kPanelLeft + kStageW - 6, kPanelTop + kStageH - 6), 0xFF000000u | kStage, 24));
  EXPECT_TRUE(Near(shot.Pixel(kPanelLeft - 5, 240), kGreen)) << Hex(shot.Pixel(kPanelLeft - 5, 240));
  EXPECT_TRUE(Near(shot.Pixel(kPanelLeft + kStageW + 6, 240), kGreen));
  // The last frame: the square at the right end, where the movie stops.
  ASSERT_TRUE(PollUntil(20s, [&] {
    const TBitmap32 s = FScreen.Shot();
    return !MovieShown(s) || std::abs(SquareLeft(s) - (kStageW - kSquareSize)) <= 2;
  }));
  // Its stop ends the item: the next picture comes long before the show's own time.
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kBlue, 30s)) << "the item did not end with the movie";
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(10s));
  // They go with the run.
  EXPECT_TRUE(RunFolders(Home()).empty());
  EXPECT_EQ(FilesStartingWith(WorkFolderOf(Home()), {"ruffle"}), std::vector<std::string>{});
}

// A movie that loops never stops by itself: only its item's time ends it.
struct TDurationCase {
  const char* Name;
  int32_t Duration;
  int Seconds;
};

class FlashDuration : public FlashOnXvfb, public ::testing::WithParamInterface<TDurationCase> {};

TEST_P(FlashDuration, ALoopingMovieEndsWithItsTime) {
  const TDurationCase& c = GetParam();
  WriteMovie(Home() / "movie.swf", Movie(24, false, false));
  BuildSaver(Home(), Manifest("Duration = " + std::to_string(c.Duration), c.Seconds), Saver());
  TChild saver = Start();
  ASSERT_TRUE(WaitForMovie()) << "the movie never showed\n" << OutputText();
  // It plays (the square moves) and loops (it comes back to the left) before its item ends.
  int32_t right = -1;
  ASSERT_TRUE(PollUntil(20s, [&] { return (right = SquareLeft(FScreen.Shot())) > kStageW / 2; }));
  ASSERT_TRUE(PollUntil(20s, [&] {
    const int32_t left = SquareLeft(FScreen.Shot());
    return left >= 0 && left < right - 40;
  })) << "the movie did not loop";
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kBlue, 90s)) << "the item did not end with its time";
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(10s));
}

INSTANTIATE_TEST_SUITE_P(Durations, FlashDuration,
                         // The item's time runs from its start, the web player's start-up
                         // included: long enough that the movie is seen looping within it.
                         ::testing::Values(TDurationCase{"MinusTwoShowsForSeconds", -2, 30},
                                           TDurationCase{"PositiveShowsForItsSeconds", 30, 600}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(FlashOnXvfb, AMovieThatCannotBeLoadedIsSkipped) {
  // The signature and length of a movie, then bytes that are not one.
  std::ofstream(Home() / "broken.swf", std::ios::binary) << "FWS" << char(6) << std::string("\x40\x00\x00\x00", 4)
                                                         << std::string(56, '\xFF');
  BuildSaver(Home(), Manifest("Duration = -1", 3, "broken.swf"), Saver());
  TChild saver = Start();
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kRed, 30s)) << "no first picture";
  bool movieSeen = false;
  ASSERT_TRUE(PollUntil(60s, [&] {
    const TBitmap32 shot = FScreen.Shot();
    movieSeen = movieSeen || MovieShown(shot);
    return Near(shot.Pixel(320, 240), kBlue);
  })) << "the show stopped at the broken movie";
  EXPECT_FALSE(movieSeen);
  EXPECT_NE(OutputText().find("a Flash movie is skipped"), std::string::npos) << OutputText();
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(10s));
}

TEST_F(FlashOnXvfb, AWebProcessThatDiesSkipsItsItemAndNothingOutlivesTheSaver) {
  // A looping movie watched to its end never ends by itself.
  WriteMovie(Home() / "movie.swf", Movie(24, false, true));
  BuildSaver(Home(), Manifest("Duration = -1", 600), Saver());
  TChild saver = Start();
  ASSERT_TRUE(WaitForMovie()) << "the movie never showed\n" << OutputText();
  const std::set<pid_t> web = ChildrenNamed(saver.Pid(), "WebKitWebProces");
  ASSERT_FALSE(web.empty()) << "no web process under the saver";
  for (pid_t pid : web) ::kill(pid, SIGKILL);
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kBlue, 30s)) << "the show did not go on";
  EXPECT_NE(OutputText().find("the web process"), std::string::npos) << OutputText();
  const std::set<pid_t> engine = ChildrenNamed(saver.Pid(), "WebKit");
  ASSERT_FALSE(engine.empty());
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(10s));
  // Nothing of the web engine stays.
  EXPECT_TRUE(PollUntil(20s, [&] {
    for (pid_t pid : engine)
      if (Alive(pid)) return false;
    return true;
  }));
}

TEST_F(FlashOnXvfb, AMouseMoveOverTheMovieEndsTheSaver) {
  // The panel passes no input to the movie: a move over it reaches the saver's own window.
  WriteMovie(Home() / "movie.swf", Movie(24, false, true));
  BuildSaver(Home(), Manifest("Duration = -1", 600, "movie.swf", "ExitMouseMove = 1\nExitMouseButton = 1\n"), Saver());
  FScreen.Xdotool({"mousemove", "320", "240"});
  TChild saver = Start();
  ASSERT_TRUE(WaitForMovie()) << "the movie never showed\n" << OutputText();
  ASSERT_TRUE(saver.Running());
  FScreen.Xdotool({"mousemove", "360", "260"});
  const std::optional<int> status = saver.WaitFor(15s);
  ASSERT_TRUE(status) << "a move over the movie did not end the saver";
  EXPECT_EQ(*status, 0);
}

TEST_F(FlashOnXvfb, ASaverKilledLeavesNoWebProcessBehind) {
  WriteMovie(Home() / "movie.swf", Movie(24, false, true));
  BuildSaver(Home(), Manifest("Duration = -1", 600), Saver());
  TChild saver = Start();
  ASSERT_TRUE(WaitForMovie()) << "the movie never showed\n" << OutputText();
  const std::set<pid_t> engine = ChildrenNamed(saver.Pid(), "WebKit");
  ASSERT_FALSE(engine.empty()) << "no web engine process under the saver";
  saver.Signal(SIGKILL);
  ASSERT_TRUE(saver.WaitFor(10s));
  EXPECT_TRUE(PollUntil(30s, [&] {
    for (pid_t pid : engine)
      if (Alive(pid)) return false;
    return true;
  })) << "a web engine process outlived the saver";
}

// A listening socket on the loopback address that counts who connects.
class TListener {
 public:
  TListener() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(FSocket, 8) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no listening socket");
    FPort = ntohs(address.sin_port);
  }
  ~TListener() { ::close(FSocket); }
  int Port() const { return FPort; }
  int Accepted() {
    for (;;) {
      const int client = ::accept(FSocket, nullptr, nullptr);
      if (client < 0) return FCount;
      ++FCount;
      ::close(client);
    }
  }

 private:
  int FSocket = -1;
  int FPort = 0;
  int FCount = 0;
};

TEST_F(FlashOnXvfb, TheMovieReachesNoAddress) {
  TListener listener;
  const std::string web = "http://127.0.0.1:" + std::to_string(listener.Port());
  std::ofstream(Home() / "secret.txt") << "secret";
  TSwfSpec spec = Movie(36, true, false);
  spec.FirstFrameUrls = {{web + "/window", "_blank"},
                         {web + "/movie.swf", "_level1"},
                         {web + "/page", ""},
                         {"file://" + (Home() / "secret.txt").string(), "_level2"},
                         {"saverflash://player/../../etc/passwd", "_level3"}};
  WriteMovie(Home() / "movie.swf", spec);
  BuildSaver(Home(), Manifest("Duration = -1", 120), Saver());
  TChild saver = Start();
  ASSERT_TRUE(WaitForMovie()) << "the movie never showed\n" << OutputText();
  // It plays to its end and the show goes on, in the saver's own window all along.
  ASSERT_TRUE(FScreen.WaitForColour(320, 240, kBlue, 30s)) << "the show did not go on";
  EXPECT_EQ(listener.Accepted(), 0) << "the movie reached the network";
  FScreen.Xdotool({"key", "Escape"});
  ASSERT_TRUE(saver.WaitFor(10s));
  EXPECT_EQ(listener.Accepted(), 0);
}

}  // namespace
}  // namespace saver::e2e
