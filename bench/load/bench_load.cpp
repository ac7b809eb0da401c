// Decoding speed of a large photo: LoadImage of a 6000 x 4000 JPEG onto a 1920 x 1080 screen in
// fit mode, from the package item to the finished frame, beside `djpeg -scale 1/2` on the same
// file, run as a process, as the yardstick of a plain half-size decode.
//
// BENCH_JPEG names the JPEG to use; without it a photo-like picture (gradients, soft shapes and
// noise, quality 90) of the benchmark's size is made once in a temporary folder.
//
// Counters of LoadImage/6000/4000: decoded_w x decoded_h is the size the reader decoded at, and
// frame_mad the mean absolute difference per channel between the frame made from it and the
// frame made from the full-size decode.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ss_window.h"
#include "backends/headless/headless_platform.h"
#include "package/package_writer.h"
#include "pictures/picture_reader.h"
#include "slideshow/fitting.h"

extern char** environ;

namespace saver {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;

// Rows of a photo-like picture made on the fly: no full-size bitmap is held.
bool WritePhotoJpeg(const std::string& path, int32_t w, int32_t h) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  uint32_t state = 12345;
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  while (c.next_scanline < c.image_height) {
    const int64_t y = c.next_scanline;
    for (int64_t x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = int(state >> 27) - 16;  // -16 .. 15
      const int64_t dx = x - w / 3, dy = y - h / 2, ex = x - 3 * w / 4, ey = y - h / 4;
      const int sun = (dx * dx + dy * dy) < int64_t(h) * h / 9 ? 50 : 0;
      const int hill = (ex * ex / 4 + ey * ey) < int64_t(h) * h / 25 ? 40 : 0;
      uint8_t* p = &row[size_t(x) * 3];
      p[0] = clamp(int(30 + 170 * x / w) + noise + sun);
      p[1] = clamp(int(40 + 150 * y / h) + noise / 2 + hill);
      p[2] = clamp(int(210 - 160 * (x + y) / (w + h)) + noise - sun / 2);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0;
}

// The benchmark's temporary folder and its JPEG, made once per program run.
struct TBenchFiles {
  fs::path Dir;
  std::string Jpeg;
  std::string Error;

  TBenchFiles(int32_t w, int32_t h) {
    Dir = fs::temp_directory_path() / ("bench_load_" + std::to_string(::getpid()));
    fs::create_directories(Dir / "work");
    if (const char* given = std::getenv("BENCH_JPEG"); given && *given) {
      Jpeg = given;
      if (!fs::exists(Jpeg)) Error = "BENCH_JPEG does not exist: " + Jpeg;
    } else {
      Jpeg = (Dir / "photo.jpg").string();
      if (!WritePhotoJpeg(Jpeg, w, h)) Error = "cannot write " + Jpeg;
    }
  }
  ~TBenchFiles() {
    std::error_code ignored;
    fs::remove_all(Dir, ignored);
  }
};

TBenchFiles& Files(int32_t w, int32_t h) {
  static TBenchFiles files(w, h);
  return files;
}

// A saver whose package holds the JPEG as its only picture, started full screen on the headless
// back end: LoadImage then runs exactly as in the player.
struct TSaver {
  TRandom Random{1};
  TSaverHooks Hooks;
  std::unique_ptr<THeadlessPlatform> Platform;
  std::unique_ptr<TSSWindow> Window;

  explicit TSaver(const TBenchFiles& files) {
    const fs::path player = files.Dir / "player";
    std::ofstream(player, std::ios::binary) << std::string(512, '\x7f');
    TManifest manifest = DefaultManifest();
    manifest.Strings.Strings[0] = "Bench Saver";
    manifest.Fixed.Stretch = 0;
    TManifestPicture picture;
    picture.File.Path = files.Jpeg;
    picture.Entry = DefaultPictureEntry();
    picture.Entry.Ext = ".jpg";
    picture.Entry.SizeMode = 0;  // fit, truncated
    picture.Entry.Size = int32_t(fs::file_size(files.Jpeg));
    manifest.Pictures.push_back(picture);
    const fs::path program = files.Dir / "saver.scr";
    BuildSaver(manifest, player, program);
    THeadlessOptions options;
    options.Monitors = {TRect{0, 0, kScreenWidth, kScreenHeight}};
    options.WorkFolder = (files.Dir / "work").string();
    Platform = std::make_unique<THeadlessPlatform>(options);
    Window = std::make_unique<TSSWindow>(Platform->Services(),
                                         TStartInfo{program.string(), "saver.scr", {"/s"}}, Random, Hooks);
    Window->FormCreate();
    Platform->Windows.Main().Show();
    Window->FormShow();
  }

  // One picture onto the screen at once (no transition, as for the first picture).
  void Load() {
    Window->Show->FirstPicture = true;
    Window->Show->LoadImage(0, false);
  }
};

// The frame the full-size decode gives, composed exactly as LoadImage composes.
TBitmap32 FullDecodeFrame(TSlideshow& show, const std::string& jpeg) {
  TBitmap32 picture = LoadPicture(jpeg);
  TBitmap32 frame(kScreenWidth, kScreenHeight);
  frame.Clear(kBlack32);
  frame.Draw(0, 0, show.BackgroundBitmap);
  TRandom random;
  const TRect target = TargetRect(int32_t(TSizeMode::Fit), kScreenWidth, kScreenHeight,
                                  picture.Width(), picture.Height(), random);
  ComposePicture(picture, frame, target, true, nullptr);
  return frame;
}

double MeanAbsDiff(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
  uint64_t sum = 0;
  const size_t n = size_t(a.Width()) * size_t(a.Height());
  for (size_t i = 0; i < n; ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += uint64_t(std::abs(int((a.Bits()[i] >> shift) & 0xFF) - int((b.Bits()[i] >> shift) & 0xFF)));
  return double(sum) / double(n * 3);
}

void LoadImage(benchmark::State& state) {
  TBenchFiles& files = Files(int32_t(state.range(0)), int32_t(state.range(1)));
  if (!files.Error.empty()) {
    state.SkipWithError(files.Error.c_str());
    return;
  }
  TSaver saver(files);
  saver.Load();
  if (saver.Window->Show->CurrentPicture != 0 || saver.Window->Show->DecodedPicture.Empty()) {
    state.SkipWithError("the picture was skipped: it could not be loaded");
    return;
  }
  const TBitmap32 shown = saver.Platform->Windows.Main().Surface().Canvas();
  state.counters["decoded_w"] = saver.Window->Show->DecodedPicture.Width();
  state.counters["decoded_h"] = saver.Window->Show->DecodedPicture.Height();
  state.counters["frame_mad"] = MeanAbsDiff(shown, FullDecodeFrame(*saver.Window->Show, files.Jpeg));
  for (auto _ : state) saver.Load();
}

// djpeg run as a child process with its output thrown away; its time is the child's wall time.
void Djpeg(benchmark::State& state) {
  TBenchFiles& files = Files(int32_t(state.range(0)), int32_t(state.range(1)));
  if (!files.Error.empty()) {
    state.SkipWithError(files.Error.c_str());
    return;
  }
  std::string jpeg = files.Jpeg;
  std::string name = "djpeg", scaleFlag = "-scale", scale = "1/2";
  char* argv[] = {name.data(), scaleFlag.data(), scale.data(), jpeg.data(), nullptr};
  double childCpuMs = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "djpeg", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("djpeg failed (package libjpeg-turbo-progs)");
      return;
    }
    getrusage(RUSAGE_CHILDREN, &after);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    childCpuMs += ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  }
  // The child's processor time, for comparison with LoadImage's CPU column on a busy machine.
  state.counters["child_cpu_ms"] = benchmark::Counter(childCpuMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(LoadImage)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Djpeg)->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace saver
