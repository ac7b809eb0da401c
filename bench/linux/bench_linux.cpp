// Speed of the desktop back end on an X server. Run it on a 1920 x 1080 screen, for repeatable
// numbers a virtual one:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_linux
// Present/rows:1080   presents of whole 1920 x 1080 frames (items_per_second = presents a second)
// Present/rows:34     presents of a 1920 x 34 strip, about one step of a slide effect
// FirstPicture/MiB:1 and /MiB:1024
//                     time from starting the player (`saver /s`) to its first picture on the
//                     screen, with a package of 1 MiB and one of 1 GiB. Start-up reads the
//                     package's tail and the first item only, so the two stay within a few per
//                     cent of each other (on a busy machine compare the medians of
//                     --benchmark_repetitions=5); read_MiB, what the player had read by then, shows
//                     it directly. The player must be built (target `saver`).
// FirstPhotoAgainstViewer/player:P
//                     time from start to the first picture on the screen for a 1920 x 1080 JPEG
//                     photo, the player (`saver /s`, the photo its first item) against a picture
//                     viewer from the distribution (feh, full screen) on the same file, one after
//                     the other in each iteration: the time is the player's, viewer_ms the
//                     viewer's and ratio the player's over the viewer's (goal: at most 0.8).
//                     P = 0: the player of this build, linked to the system's libraries; P = 1:
//                     the portable player (build-portable/bin/saver beside this build, made by
//                     scripts/portable), the one saverkit puts into a saver when it exists.
// FirstPhotoWindowsAgainstLinux
//                     the same photo saver with the Windows player under Wine (`saver.scr /s`)
//                     against the Linux player, one after the other in each iteration: the time
//                     is the Windows player's, linux_ms the Linux player's and ratio the first
//                     over the second. The Windows player is SAVER_WINDOWS_PLAYER, or the Windows
//                     build's beside this one (build-windows/bin/saver.scr); Wine runs in a
//                     prefix of its own whose server stays up during the run, as on a desktop
//                     where Wine is in use.
// TransitionFrames/effect:E
//                     the real player on the whole screen (any size: run it under a 1920 x 1080
//                     and under a 3840 x 2160 Xvfb) plays effect E at speed 4 from a red picture
//                     to a blue one; a client of the benchmark's own counts the drawing requests
//                     that reach the X server during the transition. Counters: steps (the
//                     presents the engine makes for that transition, counted on the same one
//                     played in memory), frames (presents that reached the server), lost
//                     (steps - frames), frames_per_s, and covered (the pixels the presents
//                     covered, in screens).
// Without a display every benchmark stops with a message.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "backends/codecs/png_file.h"
#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_windows.h"
#include "backends/linux/linux_platform.h"
#include "package/manifest.h"
#include "damage_counter.h"
#include "package/package_writer.h"
#include "runtime/random.h"
#include "screen_probe.h"
#include "transitions/trans_engine.h"

extern char** environ;

namespace saver::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kFrameW = 1920, kFrameH = 1080;

bool HaveDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1920x1080x24\"");
  return false;
}

void Present(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  std::string error;
  std::unique_ptr<TLinuxPlatform> platform = TLinuxPlatform::Open(THostRequest{}, error);
  if (!platform) {
    state.SkipWithError(error.c_str());
    return;
  }
  const TRect screen = platform->Desktop->ScreenRect();
  if (screen.Width() < kFrameW || screen.Height() < kFrameH) {
    state.SkipWithError("the screen is smaller than 1920 x 1080");
    return;
  }
  TSdlMainWindow& main = platform->Windows->Main();
  main.ShapeFullScreen(true, true, true);
  ISurface& surface = main.Surface();
  surface.SetSize(kFrameW, kFrameH);
  TBitmap32& canvas = surface.Canvas();
  for (int32_t y = 0; y < kFrameH; ++y)
    for (int32_t x = 0; x < kFrameW; ++x)
      canvas.SetPixel(x, y, Color32(uint8_t(x * 255 / kFrameW), uint8_t(y * 255 / kFrameH), 128));
  main.Show();
  const int32_t rows = int32_t(state.range(0));
  int64_t frame = 0;
  for (auto _ : state) {
    // Each present shows something new, as during a transition.
    const int32_t top = rows == kFrameH ? 0 : int32_t(frame * rows % (kFrameH - rows));
    canvas.SetPixel(int32_t(frame % kFrameW), top, Color32(uint8_t(frame), 0, 0));
    surface.CanvasChanged(TRect{0, top, kFrameW, top + rows});
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(kFrameW) * rows * 4);
}
BENCHMARK(Present)->ArgName("rows")->Arg(kFrameH)->Arg(34)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- time to the first picture ----

struct TPackages {
  fs::path Folder;
  fs::path Player;
  std::string Error;
  ~TPackages() {
    std::error_code ignored;
    if (!Folder.empty()) fs::remove_all(Folder, ignored);
  }
};

fs::path OwnFolder() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// A saver's manifest: a green background, no transitions, no exit but a signal, the first item
// shown first for ten minutes; `pictures` lists the items.
std::string Manifest(const std::string& pictures) {
  return R"(strings = ["Bench", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", []]
[fixed]
Seconds = 600
DisplayOrder = 0
StartWithFirst = 1
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
ExitMouseMove = 0
ExitMouseButton = 0
ExitKeyboard = 0

)" + pictures;
}

// A red first picture stretched over the screen, then a stored filler item that makes up the
// package's size and is never shown in the measured time.
void BuildPackage(const TPackages& packages, int64_t fillerBytes, const fs::path& out) {
  const fs::path filler = packages.Folder / ("filler-" + std::to_string(fillerBytes) + ".bin");
  {
    // Random bytes for the small package; the large one is sparse on disk (the writer still
    // copies every byte into the saver).
    std::ofstream file(filler, std::ios::binary);
    if (fillerBytes <= (64 << 20)) {
      std::mt19937 random(7);
      std::vector<char> bytes(static_cast<size_t>(fillerBytes));
      for (char& b : bytes) b = char(random());
      file.write(bytes.data(), std::streamsize(bytes.size()));
    }
  }
  fs::resize_file(filler, uint64_t(fillerBytes));
  BuildSaver(ParseManifest(Manifest(R"([[pictures]]
file = "first.png"
SizeMode = 1

[[pictures]]
file = ")" + filler.filename().string() + R"("
packed = false
)"), packages.Folder), packages.Player, out);
  fs::remove(filler);
  // A gigabyte just written is still being flushed to disk: let that finish before measuring.
  sync();
}

TPackages& Packages() {
  static TPackages packages = [] {
    TPackages p;
    p.Player = OwnFolder().parent_path() / "bin" / "saver";
    if (!fs::exists(p.Player)) {
      p.Error = "no player at " + p.Player.string() + ": build the target saver first";
      return p;
    }
    std::string pattern = (fs::temp_directory_path() / "saver-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      p.Error = "cannot make a temporary folder";
      return p;
    }
    p.Folder = pattern;
    TBitmap32 first(64, 48);
    first.Clear(Color32(255, 0, 0));
    SavePng(first, (p.Folder / "first.png").string());
    return p;
  }();
  return packages;
}

// What the process has read so far (read calls of any kind, from any file).
int64_t BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  int64_t value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

pid_t StartProgram(std::vector<std::string> args, const fs::path& home) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("XDG_CONFIG_HOME=", 0) == 0 || text.rfind("TMPDIR=", 0) == 0 ||
        text.rfind("XDG_RUNTIME_DIR=", 0) == 0 || text.rfind("XSCREENSAVER_WINDOW=", 0) == 0)
      continue;
    env.push_back(text);
  }
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  env.push_back("TMPDIR=" + home.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

pid_t StartPlayer(const fs::path& saver, const fs::path& home) { return StartProgram({saver.string(), "/s"}, home); }

// Ends a program started for a measurement: asked first, then forced when it has not ended within
// two seconds (a picture viewer was seen to ignore the request now and then).
void EndProgram(pid_t pid) {
  kill(pid, SIGTERM);
  const Clock::time_point asked = Clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() - asked > std::chrono::seconds(2)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Starts a program, waits until `shown` holds for the screen and ends the program: the seconds
// from the start to that moment, or a negative number when it did not come within 30 s.
template <class TShown>
double TimeToScreen(std::vector<std::string> args, const fs::path& home, TShown shown, int64_t* bytesRead = nullptr) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = StartProgram(std::move(args), home);
  if (pid < 0) return -1;
  bool seen = false;
  while (Clock::now() - start < std::chrono::seconds(30)) {
    if (shown()) {
      seen = true;
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (bytesRead) *bytesRead = std::max(*bytesRead, BytesRead(pid));
  EndProgram(pid);
  return seen ? seconds : -1;
}

void FirstPicture(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TPackages& packages = Packages();
  if (!packages.Error.empty()) {
    state.SkipWithError(packages.Error.c_str());
    return;
  }
  std::unique_ptr<TScreenProbe> probe = TScreenProbe::Open();
  if (!probe) {
    state.SkipWithError("cannot open the display");
    return;
  }
  const int64_t mebibytes = state.range(0);
  const fs::path saver = packages.Folder / ("package-" + std::to_string(mebibytes) + "MiB.scr");
  try {
    BuildPackage(packages, mebibytes << 20, saver);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  fs::create_directories(packages.Folder / "config");
  const int32_t x = probe->Width() / 2, y = probe->Height() / 2;
  constexpr uint32_t kRed = 0xFF0000;
  int64_t bytesRead = 0;
  for (auto _ : state) {
    // The screen must not show the picture before the player starts.
    while (probe->Pixel(x, y) == kRed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartPlayer(saver, packages.Folder);
    if (pid < 0) {
      state.SkipWithError("cannot start the player");
      break;
    }
    bool seen = false;
    while (Clock::now() - start < std::chrono::seconds(30)) {
      if (probe->Pixel(x, y) == kRed) {
        seen = true;
        break;
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bytesRead = std::max(bytesRead, BytesRead(pid));
    EndProgram(pid);
    if (!seen) {
      state.SkipWithError("the first picture did not appear within 30 s");
      break;
    }
    state.SetIterationTime(seconds);
  }
  // The most any run had read when its first picture showed: libraries, fonts, the package's
  // tail and the first item, never the filler.
  state.counters["read_MiB"] = double(bytesRead) / double(1 << 20);
  std::error_code ignored;
  fs::remove(saver, ignored);
}
BENCHMARK(FirstPicture)->ArgName("MiB")->Arg(1)->Arg(1024)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A photo-like 1920 x 1080 picture (soft colour waves and grain, so that it codes to about the
// size of a real photo) with a red square in the middle, written as a JPEG of quality 90.
void WritePhoto(const fs::path& path) {
  std::vector<uint8_t> rgb(size_t(kFrameW) * kFrameH * 3);
  std::mt19937 random(11);
  for (int32_t y = 0; y < kFrameH; ++y) {
    for (int32_t x = 0; x < kFrameW; ++x) {
      uint8_t* p = &rgb[(size_t(y) * kFrameW + size_t(x)) * 3];
      const bool centre = std::abs(x - kFrameW / 2) < 100 && std::abs(y - kFrameH / 2) < 100;
      for (int c = 0; c < 3; ++c) {
        const double wave = 90 + 60 * std::sin(x / (31.0 + 7 * c) + y / (47.0 - 5 * c)) + int(random() % 40);
        p[c] = centre ? (c == 0 ? 255 : 0) : uint8_t(std::clamp(wave, 0.0, 200.0));
      }
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = kFrameW;
  info.image_height = kFrameH;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[size_t(info.next_scanline) * kFrameW * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

// The photo saver's manifest: the photo stretched over the screen, written into the folder.
TManifest PhotoManifest(const TPackages& packages) {
  WritePhoto(packages.Folder / "photo.jpg");
  return ParseManifest(Manifest(R"([[pictures]]
file = "photo.jpg"
SizeMode = 1
)"), packages.Folder);
}

// Times a reference program and a measured one, one after the other in each iteration, each from
// its start to the photo's red square in the middle of the screen: the iteration's time is the
// measured one's; `name`_ms is the reference's and ratio the measured over the reference.
void TimeAgainst(benchmark::State& state, TScreenProbe& probe, const fs::path& home, const std::string& name,
                 const std::vector<std::string>& reference, const std::vector<std::string>& measured) {
  const int32_t x = kFrameW / 2, y = kFrameH / 2;
  // Red after decoding, whatever the rounding of either program.
  const auto red = [&] {
    const uint32_t p = probe.Pixel(x, y);
    return (p >> 16) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
  };
  const auto cleared = [&] {
    while (red()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  double referenceSeconds = 0, measuredSeconds = 0;
  for (auto _ : state) {
    cleared();
    const double r = TimeToScreen(reference, home, red);
    cleared();
    const double m = TimeToScreen(measured, home, red);
    if (r < 0 || m < 0) {
      state.SkipWithError(((r < 0 ? reference : measured).front() + " did not show the photo within 30 s").c_str());
      break;
    }
    referenceSeconds += r;
    measuredSeconds += m;
    state.SetIterationTime(m);
  }
  if (referenceSeconds > 0) {
    state.counters[name + "_ms"] = benchmark::Counter(referenceSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = measuredSeconds / referenceSeconds;
  }
}

// The display at 1920 x 1080 and the photo saver's folder, or a skip with the reason.
std::unique_ptr<TScreenProbe> PhotoScreen(benchmark::State& state, const TPackages& packages) {
  if (!packages.Error.empty()) {
    state.SkipWithError(packages.Error.c_str());
    return nullptr;
  }
  std::unique_ptr<TScreenProbe> probe = TScreenProbe::Open();
  if (!probe || probe->Width() != kFrameW || probe->Height() != kFrameH) {
    state.SkipWithError("cannot open the display, or the screen is not 1920 x 1080");
    return nullptr;
  }
  fs::create_directories(packages.Folder / "config");
  return probe;
}

fs::path PortablePlayer() { return OwnFolder().parent_path().parent_path() / "build-portable" / "bin" / "saver"; }

void FirstPhotoAgainstViewer(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TPackages& packages = Packages();
  const bool portable = state.range(0) == 1;
  if (portable && !fs::exists(PortablePlayer())) {
    state.SkipWithError(("no portable player at " + PortablePlayer().string() + ": run scripts/portable").c_str());
    return;
  }
  std::unique_ptr<TScreenProbe> probe = PhotoScreen(state, packages);
  if (!probe) return;
  const fs::path saver = packages.Folder / "photo.scr";
  try {
    BuildSaver(PhotoManifest(packages), portable ? PortablePlayer() : packages.Player, saver);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TimeAgainst(state, *probe, packages.Folder, "viewer",
              {"feh", "--fullscreen", "--auto-zoom", "--hide-pointer", (packages.Folder / "photo.jpg").string()},
              {saver.string(), "/s"});
}
BENCHMARK(FirstPhotoAgainstViewer)
    ->ArgName("player")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// ---- the Windows player under Wine against the Linux player ----

fs::path WindowsPlayer() {
  if (const char* given = std::getenv("SAVER_WINDOWS_PLAYER"); given && *given) return given;
  return OwnFolder().parent_path().parent_path() / "build-windows" / "bin" / "saver.scr";
}

// Runs a program to its end; its exit status, or -1.
int RunToEnd(std::vector<std::string> args, const fs::path& home) {
  const pid_t pid = StartProgram(std::move(args), home);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void FirstPhotoWindowsAgainstLinux(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TPackages& packages = Packages();
  const fs::path windowsPlayer = WindowsPlayer();
  if (!fs::exists(windowsPlayer)) {
    state.SkipWithError(("no Windows player at " + windowsPlayer.string()).c_str());
    return;
  }
  std::unique_ptr<TScreenProbe> probe = PhotoScreen(state, packages);
  if (!probe) return;
  const fs::path linux = packages.Folder / "photo.scr", windows = packages.Folder / "photo-windows.scr";
  try {
    const TManifest manifest = PhotoManifest(packages);
    BuildSaver(manifest, packages.Player, linux);
    BuildSaver(manifest, windowsPlayer, windows);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  // A prefix of the run's own, made before anything is timed, and its server kept up.
  const fs::path prefix = packages.Folder / "wine";
  setenv("WINEPREFIX", prefix.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  if (RunToEnd({"wineboot", "-i"}, packages.Folder) != 0) {
    state.SkipWithError("wineboot could not make a prefix (is wine installed?)");
    return;
  }
  const pid_t server = StartProgram({"wineserver", "-p", "-f"}, packages.Folder);
  TimeAgainst(state, *probe, packages.Folder, "linux", {linux.string(), "/s"}, {"wine", windows.string(), "/s"});
  RunToEnd({"wineserver", "-k"}, packages.Folder);
  if (server > 0) waitpid(server, nullptr, 0);
}
BENCHMARK(FirstPhotoWindowsAgainstLinux)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- frames of a transition that reach the server ----

// The presents the engine makes for `effect` on a width x height screen at speed 4: the same
// transition in memory, every copy that draws something shown once.
int32_t EnginePresents(int32_t effect, int32_t width, int32_t height) {
  THeadlessRuntime runtime{1000};
  TRandom random{1};
  THeadlessSurface surface;
  surface.SetSize(width, height);
  TBitmap32 next(width, height);
  next.Clear(Color32(0, 0, 255));
  TTransEngine engine(runtime.Loop, runtime.Clock, &random);
  engine.Start(surface, std::move(next), effect, 0, StepCountFor(4, width));
  engine.WaitForEnd();
  return surface.Presents;
}

void TransitionFrames(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  TPackages& packages = Packages();
  if (!packages.Error.empty()) {
    state.SkipWithError(packages.Error.c_str());
    return;
  }
  std::unique_ptr<TScreenProbe> probe = TScreenProbe::Open();
  std::unique_ptr<TDamageCounter> damage = TDamageCounter::Open();
  if (!probe || !damage) {
    state.SkipWithError("cannot open the display, or it has no DAMAGE extension");
    return;
  }
  const int32_t effect = int32_t(state.range(0));
  const fs::path saver = packages.Folder / ("transition-" + std::to_string(effect) + ".scr");
  try {
    TBitmap32 second(64, 48);
    second.Clear(Color32(0, 0, 255));
    SavePng(second, (packages.Folder / "second.png").string());
    // The red picture for a second, then the blue one brought in by the effect.
    std::string manifest = Manifest(R"([[pictures]]
file = "first.png"
SizeMode = 1

[[pictures]]
file = "second.png"
SizeMode = 1
ItemEffectSpeed = 4
EffectSelection = [)" + std::to_string(effect) + "]\n");
    const std::string longShow = "Seconds = 600";
    manifest.replace(manifest.find(longShow), longShow.size(), "Seconds = 1");
    BuildSaver(ParseManifest(manifest, packages.Folder), packages.Player, saver);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  fs::create_directories(packages.Folder / "config");
  const int32_t x = probe->Width() / 2, y = probe->Height() / 2;
  const auto colour = [&] { return probe->Pixel(x, y); };
  const int32_t steps = EnginePresents(effect, probe->Width(), probe->Height());
  double frames = 0, seconds = 0, covered = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartPlayer(saver, packages.Folder);
    if (pid < 0) {
      state.SkipWithError("cannot start the player");
      break;
    }
    const auto waitFor = [&](uint32_t wanted, std::chrono::seconds limit) {
      const Clock::time_point from = Clock::now();
      while (colour() != wanted)
        if (Clock::now() - from > limit) return false;
      return true;
    };
    // The red picture on the screen and settled; the transition starts a second after it showed.
    bool ok = waitFor(0xFF0000, std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint64_t requests = damage->Requests();
    const double area = damage->Frames();
    // Its first request, then its end: the blue picture whole, and no request for 200 ms.
    Clock::time_point first = Clock::now();
    while (ok && damage->Requests() == requests) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      first = Clock::now();
      if (first - start > std::chrono::seconds(10)) ok = false;
    }
    ok = ok && waitFor(0x0000FF, std::chrono::seconds(60));
    uint64_t last = damage->Requests();
    Clock::time_point lastChange = Clock::now();
    while (ok && Clock::now() - lastChange < std::chrono::milliseconds(200)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (damage->Requests() != last) {
        last = damage->Requests();
        lastChange = Clock::now();
      }
    }
    EndProgram(pid);
    if (!ok) {
      state.SkipWithError("the player did not show its pictures in time");
      break;
    }
    const double took = std::chrono::duration<double>(lastChange - first).count();
    frames += double(last - requests);
    covered += damage->Frames() - area;
    seconds += took;
    state.SetIterationTime(took);
    // The next run starts from another picture: wait for the screen to lose the blue one.
    while (colour() == 0x0000FF) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double runs = double(std::max<int64_t>(1, state.iterations()));
  state.counters["steps"] = steps;
  state.counters["frames"] = frames / runs;
  state.counters["lost"] = double(steps) - frames / runs;
  state.counters["frames_per_s"] = seconds > 0 ? frames / seconds : 0;
  state.counters["covered"] = covered / runs;
  std::error_code ignored;
  fs::remove(saver, ignored);
}
// A full-screen blend, a slide, an unfold, and the effects that cost the most per step.
BENCHMARK(TransitionFrames)->ArgName("effect")->Arg(115)->Arg(1)->Arg(33)->Arg(87)->Arg(110)->Arg(112)
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace saver::bench
