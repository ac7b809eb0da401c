// Flash movies on Linux: the saver playing a movie (550 x 400, 24 frames a second, compressed,
// looping) at its own size in its display panel, beside the same movie played by the web Flash
// player alone in a plain WebKitGTK window of the panel's size, each run as a process of its own on the X display of the run (DISPLAY; under
// xvfb-run on a machine without one).
//
// Counters:
//   first_frame_ms    from the process's start to the movie's first frame on the screen (the
//                     movie is the saver's first item)
//   cpu_percent       the process's CPU time, its web engine's processes included, per second of
//                     play, measured over kPlaySeconds once the movie shows
// The player's files are those the build put beside saverkit (bin/flash-player).
#include <benchmark/benchmark.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/swf_maker.h"

extern char** environ;

namespace saver {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint32_t kStage = 0x203040;
constexpr int kPlaySeconds = 5;
constexpr auto kFirstFrameLimit = 120s;

fs::path BinFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // bench_flash lives in build/bench/; the programs in build/bin/.
  return fs::path(std::string(path, size_t(n))).parent_path().parent_path() / "bin";
}

fs::path WorkFolder() {
  const fs::path folder = fs::temp_directory_path() / ("saver-bench-flash-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> BenchMovie() {
  testing::TSwfSpec spec;
  spec.Width = 550;
  spec.Height = 400;
  spec.FrameRate = 24;
  spec.Frames = 240;
  spec.StopAtEnd = false;
  spec.Compressed = true;
  spec.Background = kStage;
  return testing::MakeSwf(spec);
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// CPU seconds of a process and of every process below it.
double TreeCpuSeconds(pid_t root) {
  std::map<pid_t, std::pair<pid_t, double>> all;  // pid -> (parent, cpu)
  const double tick = double(sysconf(_SC_CLK_TCK));
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    std::string f;
    while (rest >> f) fields.push_back(f);
    if (fields.size() < 13) continue;
    // After the name: state, ppid, ..., utime (the 12th), stime (the 13th).
    all[pid_t(std::stoi(name))] = {pid_t(std::stoi(fields[1])), (std::stod(fields[11]) + std::stod(fields[12])) / tick};
  }
  double total = 0;
  for (const auto& [pid, info] : all) {
    for (pid_t p = pid; p > 1;) {
      if (p == root) {
        total += info.second;
        break;
      }
      const auto up = all.find(p);
      if (up == all.end()) break;
      p = up->second.first;
    }
  }
  return total;
}

// Whether the movie's stage colour is on the screen at the point.
bool StageAt(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  const auto near = [](unsigned long a, unsigned long b) { return (a > b ? a - b : b - a) <= 24; };
  return near((pixel >> 16) & 0xFF, (kStage >> 16) & 0xFF) && near((pixel >> 8) & 0xFF, (kStage >> 8) & 0xFF) &&
         near(pixel & 0xFF, kStage & 0xFF);
}

struct TRun {
  double FirstFrameMs = -1;
  double CpuPercent = -1;
};

// Starts `args`, waits for the stage colour at (x, y), measures the CPU over kPlaySeconds, ends it.
TRun Measure(const std::vector<std::string>& args, int x, int y) {
  TRun run;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return run;
  const auto start = Clock::now();
  const pid_t pid = Spawn(args);
  if (pid > 0) {
    while (Clock::now() - start < kFirstFrameLimit) {
      if (StageAt(display, x, y)) {
        run.FirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      std::this_thread::sleep_for(5ms);
    }
    if (run.FirstFrameMs >= 0) {
      const double before = TreeCpuSeconds(pid);
      const auto from = Clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(kPlaySeconds));
      const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
      run.CpuPercent = 100.0 * (TreeCpuSeconds(pid) - before) / seconds;
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  XCloseDisplay(display);
  return run;
}

void Report(benchmark::State& state, const std::vector<TRun>& runs) {
  double first = 0, cpu = 0;
  for (const TRun& r : runs) {
    if (r.FirstFrameMs < 0) {
      state.SkipWithError("the movie never showed");
      return;
    }
    first += r.FirstFrameMs;
    cpu += r.CpuPercent;
  }
  state.counters["first_frame_ms"] = first / double(runs.size());
  state.counters["cpu_percent"] = cpu / double(runs.size());
}

void BM_SaverPlaysAMovie(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return;
  }
  const fs::path bin = BinFolder(), work = WorkFolder();
  WriteBytes(work / "movie.swf", BenchMovie());
  std::ofstream(work / "manifest.toml") << "strings = [\"Flash Bench\"]\n[fixed]\nSeconds = 600\nStartWithFirst = 1\n"
                                        << "[[pictures]]\nfile = \"movie.swf\"\nSizeMode = 2\nDuration = -2\n";
  const std::string saver = (work / "bench.scr").string();
  if (std::system(("'" + (bin / "saverkit").string() + "' build '" + (work / "manifest.toml").string() + "' -o '" +
                   saver + "' --player '" + (bin / "saver").string() + "' >/dev/null 2>&1")
                      .c_str()) != 0) {
    state.SkipWithError("saverkit could not build the saver");
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  const int w = display ? DisplayWidth(display, DefaultScreen(display)) : 0;
  const int h = display ? DisplayHeight(display, DefaultScreen(display)) : 0;
  if (display) XCloseDisplay(display);
  // Size mode 2: the movie at its own size in a panel one pixel larger, centred.
  std::vector<TRun> runs;
  for (auto _ : state) runs.push_back(Measure({saver, "/s"}, w / 2 - 270, h / 2 - 195));
  Report(state, runs);
  fs::remove_all(work);
}

void BM_PlayerAloneInAPage(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return;
  }
  const fs::path bin = BinFolder(), work = WorkFolder();
  if (!fs::exists(bin / "flash-player" / "ruffle.js")) {
    state.SkipWithError("no web Flash player in bin/flash-player");
    return;
  }
  WriteBytes(work / "movie.swf", BenchMovie());
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string me(self, size_t(std::max<ssize_t>(n, 0)));
  std::vector<TRun> runs;
  for (auto _ : state)
    runs.push_back(Measure({me, "--page-host", (bin / "flash-player").string(), (work / "movie.swf").string()}, 5, 5));
  Report(state, runs);
  fs::remove_all(work);
}

BENCHMARK(BM_SaverPlaysAMovie)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayerAloneInAPage)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: a plain WebKitGTK window of the movie's size with the web player's page, its
// files and the movie served through a scheme of its own (the player's WebAssembly does not load
// from file addresses), the player as it comes (no frame marks, its default settings but autoplay).
struct THostFiles {
  fs::path Folder, Movie;
};

void ServeHost(WebKitURISchemeRequest* request, gpointer data) {
  const auto* files = static_cast<THostFiles*>(data);
  const std::string path = webkit_uri_scheme_request_get_path(request);
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::string type = "application/octet-stream", body;
  if (name == "index.html") {
    type = "text/html";
    body = "<!DOCTYPE html><html><head><style>html,body{margin:0;overflow:hidden;background:#000}"
           "ruffle-player{display:block;width:551px;height:401px}</style>"
           "<script>window.RufflePlayer={config:{autoplay:'on',unmuteOverlay:'hidden',splashScreen:false,"
           "publicPath:'bench://host/'}};</script><script src='ruffle.js'></script></head><body><script>"
           "const p=window.RufflePlayer.newest().createPlayer();document.body.appendChild(p);"
           "p.ruffle().load('bench://host/movie.swf');</script></body></html>";
  } else {
    const fs::path file = name == "movie.swf" ? files->Movie : files->Folder / name;
    std::ifstream in(file, std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (name.ends_with(".js")) type = "text/javascript";
    if (name.ends_with(".wasm")) type = "application/wasm";
  }
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(body.size()));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

int RunPageHost(const std::string& folder, const std::string& movie) {
  gtk_init(nullptr, nullptr);
  static THostFiles files{folder, movie};
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  const gchar* languages[] = {"en-US", nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
  webkit_web_context_register_uri_scheme(context, "bench", ServeHost, &files, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies", policies, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 551, 401);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://host/index.html");
  g_unix_signal_add(SIGTERM, [](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
  gtk_main();
  return 0;
}

}  // namespace
}  // namespace saver

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--page-host") return saver::RunPageHost(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
