#pragma once
// What the end-to-end tests need around the real programs: a virtual X server of their own,
// child processes with their own environment, screenshots taken with xwd, input sent with
// xdotool, and savers built with saverkit from a small manifest.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "support/colour_near.h"
#include "support/temp_folder.h"

namespace saver::e2e {

using testing::Near;
using testing::TTempFolder;

using TEnvironment = std::map<std::string, std::string>;

// A child process. The destructor ends it (SIGKILL) if it still runs.
class TChild {
 public:
  // Starts `argv` (argv[0] looked up in PATH) with the test's environment plus `env` (an empty
  // value removes the variable). `quiet` sends its output nowhere; `output` names a file that
  // takes its standard output and error instead.
  TChild(const std::vector<std::string>& argv, const TEnvironment& env = {}, bool quiet = false,
         const std::filesystem::path& output = {});
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  TChild(TChild&& other) noexcept;

  pid_t Pid() const { return FPid; }
  bool Running();
  // The exit status when the process ended within `timeout`; a process killed by a signal gives
  // 128 + the signal number.
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);
  void Signal(int signal);

 private:
  pid_t FPid = -1;
  std::optional<int> FStatus;
};

// Runs a program to its end; its exit status (-1 when it cannot start).
int RunProgram(const std::vector<std::string>& argv, const TEnvironment& env = {});

// A private Xvfb on a free display number, with one screen of the given size.
class TXvfb {
 public:
  TXvfb(int32_t width, int32_t height);
  ~TXvfb();
  const std::string& Display() const { return FDisplay; }
  // DISPLAY for children.
  TEnvironment Env() const { return {{"DISPLAY", FDisplay}}; }

 private:
  std::optional<TChild> FServer;
  std::string FDisplay;
};

// The whole screen (xwd -root), or one window (xwd -id).
TBitmap32 Screenshot(const TXvfb& x, std::optional<uint64_t> window = std::nullopt);
// Reads a file in X window dump format (ZPixmap, 24 or 32 bits per pixel).
TBitmap32 ReadXwd(const std::filesystem::path& file);
// Saves a screenshot beside the test's files, for a look after a failure.
void Keep(const TBitmap32& shot, const std::filesystem::path& file);

// A plain window of the test's own on the virtual server, as a host program would make one for a
// preview or a screen locker for its display programs.
class THostWindow {
 public:
  THostWindow(const TXvfb& x, int32_t width, int32_t height);
  ~THostWindow();
  uint64_t Id() const { return FWindow; }
  void Resize(int32_t width, int32_t height);
  void Destroy();

 private:
  void* FDisplay = nullptr;
  uint64_t FWindow = 0;
};

// What a task bar or pager does to close a window: asks the window manager (_NET_CLOSE_WINDOW),
// which in turn asks the window to close.
void AskWindowManagerToClose(const TXvfb& x, uint64_t window);

// A test's eyes and hands on a virtual screen: screenshots (the last one kept, to be saved for a
// look after a failure), waiting for a colour at a place, and input through xdotool.
class TScreenWatcher {
 public:
  // `failedFolder`: where the last screenshot of a failed test goes, as <test name>.png.
  TScreenWatcher(const TXvfb& x, std::filesystem::path failedFolder)
      : FX(x), FFailedFolder(std::move(failedFolder)) {}
  TBitmap32 Shot(std::optional<uint64_t> window = std::nullopt);
  // Waits until the pixel at (x, y) of the screen (or window) has the colour.
  bool WaitForColour(int32_t x, int32_t y, uint32_t colour, std::chrono::milliseconds timeout,
                     std::optional<uint64_t> window = std::nullopt);
  // Runs xdotool with the arguments; fails the test when it fails.
  void Xdotool(const std::vector<std::string>& args);
  // From a fixture's TearDown: saves the last screenshot when the test failed.
  void KeepLastShotOfAFailure();

 private:
  const TXvfb& FX;
  std::filesystem::path FFailedFolder;
  TBitmap32 FLastShot;
};

// Calls `probe` until it returns true or `timeout` passes; true when it did.
bool PollUntil(std::chrono::milliseconds timeout, const std::function<bool()>& probe,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// A pixel as #RRGGBB, for messages.
std::string Hex(uint32_t pixel);

// A PNG picture of one colour.
void WritePicture(const std::filesystem::path& file, int32_t width, int32_t height, uint32_t colour);
// A 24-bit Windows bitmap of one colour (the preview picture's format).
void WriteBitmapFile(const std::filesystem::path& file, int32_t width, int32_t height, uint32_t colour);
void WriteText(const std::filesystem::path& file, const std::string& text);

std::filesystem::path PlayerPath();
std::filesystem::path SaverkitPath();
// Builds `out` from the manifest text (written as manifest.toml in `folder`); fails the test on
// a build error.
void BuildSaver(const std::filesystem::path& folder, const std::string& manifest,
                const std::filesystem::path& out);

// The environment of a saver run that touches nothing of the user's: settings and work files
// under `home`.
TEnvironment IsolatedEnv(const TXvfb& x, const std::filesystem::path& home);
// The work folder that environment gives the player; each run works in a folder of its own in it.
std::filesystem::path WorkFolderOf(const std::filesystem::path& home);
// The runs' folders in it.
std::vector<std::filesystem::path> RunFolders(const std::filesystem::path& home);
// Files in `folder` and the folders in it whose names begin with one of `prefixes`.
std::vector<std::string> FilesStartingWith(const std::filesystem::path& folder,
                                           const std::vector<std::string>& prefixes);

}  // namespace saver::e2e
