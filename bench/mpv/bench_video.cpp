// Video into the display panel: a 1920 x 1080, 30 frames a second H.264 clip played by the Linux
// media player (libmpv decoding, its software renderer drawing each frame into the panel of a
// 1920 x 1080 canvas) in real time, beside `mpv --vo=null` decoding the same clip, run as a
// process, as the yardstick of the decode alone.
//
// BENCH_VIDEO names the clip to use; without it five seconds of ffmpeg's test pattern are made
// once in a temporary folder.
//
// Counters: cpu_ms_per_frame is the process's CPU time (every thread) per frame shown, dropped
// the clip's frames that never reached the canvas, mpv_cpu_ms_per_frame the yardstick's CPU time
// per frame, and ratio the first over the last.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_windows.h"
#include "backends/mpv/mpv_media.h"
#include "backends/posix/real_time_runtime.h"
#include "runtime/message_loop.h"

extern char** environ;

namespace saver {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1920, kHeight = 1080, kFps = 30, kSeconds = 5;


double CpuSeconds(const rusage& r) {
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs a program to its end; the CPU time it took, or a negative value when it failed.
double RunForCpu(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return CpuSeconds(usage);
}

std::string Clip() {
  if (const char* given = std::getenv("BENCH_VIDEO")) return given;
  const fs::path clip = fs::temp_directory_path() / "saver-bench-1080p30.mp4";
  if (!fs::exists(clip)) {
    const std::string source = "testsrc2=s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                               ":r=" + std::to_string(kFps) + ":d=" + std::to_string(kSeconds);
    if (RunForCpu({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264",
                   "-preset", "fast", "-pix_fmt", "yuv420p", clip.string()}) < 0)
      return {};
  }
  return clip.string();
}

void BM_VideoIntoPanel(benchmark::State& state) {
  const std::string clip = Clip();
  if (clip.empty()) {
    state.SkipWithError("no clip: ffmpeg with libx264 is needed, or BENCH_VIDEO");
    return;
  }
  TRealTimeRuntime runtime;
  TMessageLoop& loop = runtime.Loop;
  IClock& clock = runtime.Clock;
  THeadlessWindowServices windows(TRect{0, 0, kWidth, kHeight});
  THeadlessSurface& surface = static_cast<THeadlessSurface&>(windows.MainWindow().Surface());
  surface.SetSize(kWidth, kHeight);
  TMpvMedia media(loop, windows);
  double cpuPerFrame = 0, dropped = 0;
  for (auto _ : state) {
    auto player = media.CreatePlayer("MPlay");
    player->Open(clip);
    player->SetDisplayRect(TRect{0, 0, kWidth, kHeight});
    player->SetVolume(0);
    bool done = false;
    player->OnNotify = [&](TMediaStatus) { done = true; };
    const int presentsBefore = surface.Presents;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    player->Play();
    while (!done) loop.RunUntil(clock.NowMs() + 50);
    getrusage(RUSAGE_SELF, &after);
    const int shown = surface.Presents - presentsBefore;
    cpuPerFrame = (CpuSeconds(after) - CpuSeconds(before)) * 1000.0 / std::max(shown, 1);
    dropped = std::max(0, kFps * kSeconds - shown);
    player->Close();
  }
  const double mpvCpu = RunForCpu({"mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null", "--hwdec=no", clip});
  state.counters["cpu_ms_per_frame"] = cpuPerFrame;
  state.counters["dropped"] = dropped;
  if (mpvCpu > 0) {
    const double mpvPerFrame = mpvCpu * 1000.0 / (kFps * kSeconds);
    state.counters["mpv_cpu_ms_per_frame"] = mpvPerFrame;
    state.counters["ratio"] = cpuPerFrame / mpvPerFrame;
  }
}
BENCHMARK(BM_VideoIntoPanel)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace saver
