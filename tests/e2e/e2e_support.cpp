/*
 * Drives real programs from tests: starts processes, takes screenshots on a private X server,
 * writes input files and looks for what a run left behind. RunProgram and TXvfb start their
 * programs through TChild, which owns a process until its status has been collected. Screenshot
 * runs xwd with the server's DISPLAY and turns its dump into a TBitmap32, which TScreenWatcher
 * keeps as its latest shot. Waiting is done by polling against a steady-clock deadline, so changes
 * to the system time do not affect it.
 */
#include "backends/codecs/png_file.h"
#include "e2e_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// POSIX leaves it to the program to declare this; no header has to.
extern char** environ;

namespace saver::e2e {
namespace {

// Works on a map so that a name occurs once in the result: entries from `env` replace inherited
// ones instead of standing beside them as duplicates. Inherited entries without '=' are dropped.
std::vector<std::string> MergedEnvironment(const TEnvironment& env) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    size_t eq = text.find('=');
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    if (value.empty()) merged.erase(name);
    else merged[name] = value;
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : merged) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged while they are
// used. The closing null is how the spawn call finds the end of argv and of the environment.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Decodes waitpid's raw value: exit(3) gives 3, and death by SIGKILL (9) gives 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. The bytes 00 00 02 80 give 640.
uint32_t BigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The number of zero bits below the mask's lowest set bit: 0x00FF0000 gives 16, 0x000000FF gives
// 0. The test for a zero mask is what ends the loop for it, with 0.
int Shift(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// ---- TChild ----

TChild::TChild(const std::vector<std::string>& argv, const TEnvironment& env, bool quiet,
               const std::filesystem::path& output) {
  // A copy, because the spawn call takes pointers to non-const characters. It must be a named
  // local: the pointer arrays refer to it until the call returns.
  std::vector<std::string> args = argv;
  std::vector<std::string> envStrings = MergedEnvironment(env);
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(envStrings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // `quiet` wins when an output file is given too.
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Follows the open, because it duplicates what descriptor 1 is by then. Both streams share one
    // file offset, so neither overwrites the other's text.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // After a failed spawn the pid's content is unspecified, so it is set to -1, which the other
  // methods take as "no child".
  if (posix_spawnp(&FPid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data()) != 0)
    FPid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

// The source gives up its pid, so its destructor does not kill the process that now belongs to the
// new object.
TChild::TChild(TChild&& other) noexcept : FPid(other.FPid), FStatus(other.FStatus) { other.FPid = -1; }

TChild::~TChild() {
  // A stored status means the process has been reaped and the system may have given its pid to
  // another one, so it must not be signalled any more.
  if (FPid > 0 && !FStatus) {
    kill(FPid, SIGKILL);
    int raw = 0;
    // SIGKILL alone would leave a zombie; this wait collects it.
    waitpid(FPid, &raw, 0);
  }
}

// May reap the child as a side effect; the status is then stored, and a later WaitFor still
// returns it.
bool TChild::Running() { return FPid > 0 && !WaitFor(std::chrono::milliseconds(0)); }

std::optional<int> TChild::WaitFor(std::chrono::milliseconds timeout) {
  // A status can be collected from the system only once, so later calls answer from the stored
  // one. For a child that never started this returns nullopt at once.
  if (FStatus || FPid <= 0) return FStatus;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int raw = 0;
    pid_t done = waitpid(FPid, &raw, WNOHANG);
    if (done == FPid) {
      FStatus = StatusOf(raw);
      return FStatus;
    }
    // Checked after waitpid, so a timeout of zero still looks once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TChild::Signal(int signal) {
  // The pid test matters: kill with a pid of -1 would signal every process the user may signal.
  if (FPid > 0 && !FStatus) kill(FPid, signal);
}

int RunProgram(const std::vector<std::string>& argv, const TEnvironment& env) {
  TChild child(argv, env);
  if (child.Pid() <= 0) return -1;
  // A program that overruns five minutes also gives -1, and the child's destructor then kills it.
  return child.WaitFor(std::chrono::minutes(5)).value_or(-1);
}

// ---- TXvfb ----

TXvfb::TXvfb(int32_t width, int32_t height) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -displayfd: the server picks a free display number and writes it to the pipe once it accepts
  // connections.
  FServer.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                           screen, "-nolisten", "tcp", "-noreset"},
                  TEnvironment{}, true);
  // The server has inherited its own copy of the write end. With this one left open, the read
  // below would never meet the end of the pipe if the server died without writing a number.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  FDisplay = ":" + number;
}

// SIGTERM lets the server remove its lock file and socket. If it is still there after five
// seconds, the destructor of FServer kills it.
TXvfb::~TXvfb() {
  if (FServer) {
    FServer->Signal(SIGTERM);
    FServer->WaitFor(std::chrono::seconds(5));
  }
}

// ---- screenshots ----

TBitmap32 ReadXwd(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header is read as 32-bit big-endian fields; the last one used, field 19, ends at byte 80,
  // inside these 100.
  if (data.size() < 100) throw std::runtime_error("not an X window dump: " + file.string());
  auto field = [&](int index) { return BigEndian(data.data() + 4 * index); };
  const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
  const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
    throw std::runtime_error("unsupported X window dump");
  // The pixels follow the header, whose stated size includes the window's name, and a colour table
  // of 12 bytes an entry.
  const size_t start = size_t(headerSize) + size_t(colours) * 12;
  if (data.size() < start + size_t(bytesPerLine) * height) throw std::runtime_error("X window dump cut short");
  TBitmap32 out{int32_t(width), int32_t(height)};
  const int bytes = int(bitsPerPixel / 8);
  for (uint32_t y = 0; y < height; ++y) {
    // Rows are found by the dump's own line length, which may include padding after the last
    // pixel.
    const uint8_t* row = data.data() + start + size_t(y) * bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      for (int b = 0; b < bytes; ++b) {
        const uint32_t byte = row[size_t(x) * size_t(bytes) + size_t(b)];
        // Byte order 0 puts the lowest byte first: 00 80 FF at 24 bits gives 0xFF8000; any other
        // order reads the same bytes as 0x0080FF.
        pixel |= byteOrder == 0 ? byte << (8 * b) : byte << (8 * (bytes - 1 - b));
      }
      // With the usual masks, 0xFF8000 splits into red 255, green 128 and blue 0. Values are not
      // scaled, so a mask narrower than 8 bits would give darker colours.
      const uint32_t r = (pixel & redMask) >> Shift(redMask), g = (pixel & greenMask) >> Shift(greenMask),
                     bl = (pixel & blueMask) >> Shift(blueMask);
      out.SetPixel(int32_t(x), int32_t(y), Color32(uint8_t(r), uint8_t(g), uint8_t(bl)));
    }
  }
  return out;
}

TBitmap32 Screenshot(const TXvfb& x, std::optional<uint64_t> window) {
  char name[] = "/tmp/e2e-shot-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  // Only the unique name is wanted; xwd opens the file again by its path.
  close(fd);
  std::vector<std::string> argv{"xwd", "-silent", "-out", name};
  if (window) {
    argv.push_back("-id");
    argv.push_back(std::to_string(*window));
  } else {
    argv.push_back("-root");
  }
  // xwd walks the window tree: a window that comes or goes meanwhile (a window manager's frame, a
  // toolkit's, a web engine's) fails that walk, and another try does not meet it.
  int status = -1;
  for (int attempt = 0; attempt < 3 && status != 0; ++attempt) status = RunProgram(argv, x.Env());
  TBitmap32 shot;
  if (status == 0) shot = ReadXwd(name);
  // Comes before the status check, so that a failed xwd does not leave the file behind.
  std::remove(name);
  if (status != 0) throw std::runtime_error("xwd failed");
  return shot;
}

// A failed save is swallowed: it must not add an error of its own to the failure being recorded.
void Keep(const TBitmap32& shot, const std::filesystem::path& file) {
  try {
    SavePng(shot, file.string());
  } catch (...) {
  }
}

// The probe runs at least once, even with a timeout of zero, and once more after the last sleep.
// The call can therefore outlast `timeout` by an interval and the time the probe takes.
bool PollUntil(std::chrono::milliseconds timeout, const std::function<bool()>& probe,
               std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (probe()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

// The alpha byte is masked off: 0xFF00FF00 gives "#00FF00".
std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", unsigned(pixel & 0xFFFFFF));
  return text;
}

// ---- files ----

void WritePicture(const std::filesystem::path& file, int32_t width, int32_t height, uint32_t colour) {
  TBitmap32 picture(width, height);
  // Alpha is forced to opaque, so callers may pass a plain 0xRRGGBB.
  picture.Clear(colour | 0xFF000000u);
  SavePng(picture, file.string());
}

void WriteBitmapFile(const std::filesystem::path& file, int32_t width, int32_t height, uint32_t colour) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16, while a
  // width of 64 needs exactly 192.
  const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * uint32_t(height);
  // 54 is the 14-byte file header plus the 40-byte information header; the pixels start right
  // after them. Zero filling covers the padding and the fields not set below.
  std::vector<uint8_t> data(54 + imageBytes, 0);
  // Writes byte by byte, lowest first as the format asks, whatever the byte order of the machine.
  auto put16 = [&](size_t at, uint32_t v) { data[at] = uint8_t(v); data[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, uint32_t(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  // A positive height means rows stored from the bottom up, which makes no difference to a picture
  // of one colour.
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = data.data() + 54 + size_t(y) * rowBytes + size_t(x) * 3;
      p[0] = BlueComponent(colour);
      p[1] = GreenComponent(colour);
      p[2] = RedComponent(colour);
    }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::filesystem::path PlayerPath() { return std::filesystem::path(SAVER_PLAYER); }

std::filesystem::path SaverkitPath() {
  return std::filesystem::path(SAVER_SAVERKIT);
}

void BuildSaver(const std::filesystem::path& folder, const std::string& manifest, const std::filesystem::path& out) {
  const std::filesystem::path manifestFile = folder / "manifest.toml";
  WriteText(manifestFile, manifest);
  const int status = RunProgram({SaverkitPath().string(), "build", manifestFile.string(), "--player",
                                 PlayerPath().string(), "-o", out.string()});
  // A fatal assertion leaves only this function; a caller that must not go on has to check
  // HasFatalFailure itself.
  ASSERT_EQ(status, 0) << "saverkit build failed for\n" << manifest;
}

// Creates the folders that the variables name. The entries with empty values are there to remove
// what the test itself inherited, by way of MergedEnvironment.
TEnvironment IsolatedEnv(const TXvfb& x, const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "config");
  std::filesystem::create_directories(home / "tmp");
  return {{"DISPLAY", x.Display()},
          {"XDG_CONFIG_HOME", (home / "config").string()},
          {"TMPDIR", (home / "tmp").string()},
          {"XDG_RUNTIME_DIR", ""},
          // GTK keeps its file chooser's state in the user's dconf database otherwise.
          {"GSETTINGS_BACKEND", "memory"},
          {"XSCREENSAVER_WINDOW", ""}};
}

// Only puts the path together, without creating it: for user id 1000 it is tmp/saver-1000 under
// `home`. It must stay in step with the TMPDIR set in IsolatedEnv.
std::filesystem::path WorkFolderOf(const std::filesystem::path& home) {
  return home / "tmp" / ("saver-" + std::to_string(geteuid()));
}

// A folder that does not exist gives an empty list, the same as one without matches. Bare names
// are returned, and a name that fits two prefixes appears twice.
std::vector<std::string> FilesStartingWith(const std::filesystem::path& folder,
                                           const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    for (const std::string& prefix : prefixes)
      if (entry.is_regular_file() && name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

// Looks only at the top level of the work folder; if that does not exist, the list is empty.
std::vector<std::filesystem::path> RunFolders(const std::filesystem::path& home) {
  std::vector<std::filesystem::path> runs;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(WorkFolderOf(home), error))
    if (entry.is_directory() && entry.path().filename().string().rfind("run-", 0) == 0) runs.push_back(entry.path());
  return runs;
}

// ---- TScreenWatcher ----

TBitmap32 TScreenWatcher::Shot(std::optional<uint64_t> window) {
  // Stored only once the capture succeeded; when Screenshot throws, the earlier shot stays.
  FLastShot = Screenshot(FX, window);
  return FLastShot;
}

bool TScreenWatcher::WaitForColour(int32_t x, int32_t y, uint32_t colour, std::chrono::milliseconds timeout,
                                   std::optional<uint64_t> window) {
  return PollUntil(timeout, [&] {
    TBitmap32 shot = Shot(window);
    // A window can be smaller than expected while it is being resized; a place outside it counts
    // as "not yet" and the polling goes on.
    return x < shot.Width() && y < shot.Height() && Near(shot.Pixel(x, y), colour);
  });
}

void TScreenWatcher::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ASSERT_EQ(RunProgram(argv, FX.Env()), 0);
}

void TScreenWatcher::KeepLastShotOfAFailure() {
  // FLastShot is still empty when a test fails before its first screenshot.
  if (!::testing::Test::HasFailure() || FLastShot.Empty()) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::create_directories(FFailedFolder);
  Keep(FLastShot, FFailedFolder / (std::string(info->name()) + ".png"));
}

}  // namespace saver::e2e
