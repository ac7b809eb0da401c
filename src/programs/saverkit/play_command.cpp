// saverkit play: runs a saver's full-screen show with the real player code on a virtual screen
// and virtual clock, and writes what the screen shows as pictures: a run of minutes in seconds,
// without a display.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ss_window.h"
#include "backends/codecs/png_file.h"
#include "backends/headless/headless_platform.h"
#include "programs/saverkit/package_text.h"
#include "programs/saverkit/saverkit_commands.h"
#include "transitions/trans_thread.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// Accepts nothing but a positive decimal number: from_chars has to consume the text to its end, so
// "20s", "+20", an empty text, 0 and a value beyond int32_t all throw TUsageError. RunPlay needs
// the result above 0, because an interval of 0 would keep its frame loop at the same t for good.
int32_t Number(const std::string& text, const char* what) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0)
    throw TUsageError(std::string("not a valid ") + what + ": \"" + text + "\"");
  return value;
}

// A JSON string of UTF-8 text (file names as the system gives them).
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, so that the bytes of UTF-8 sequences (0x80 and up) cannot turn negative and
  // land in the control character branch; they are copied as they are.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

const char* StatusName(TMediaStatus status) {
  switch (status) {
    case TMediaStatus::Successful:
      return "successful";
    case TMediaStatus::Superseded:
      return "superseded";
    case TMediaStatus::Aborted:
      return "aborted";
    case TMediaStatus::Failure:
      return "failure";
  }
  // Reached only by a value that no case names; the log line then carries an empty status.
  return "";
}

// One JSON line per media operation, the time counted from the start of the show.
void WriteMediaLog(const std::vector<TMediaLogEntry>& log, uint64_t start, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) throw std::runtime_error("cannot create " + path);
  for (const TMediaLogEntry& e : log) {
    std::string line = "{\"t\": " + std::to_string(e.Time - start) + ", \"player\": " + JsonText(e.Player) +
                       ", \"op\": " + JsonText(e.Op) + ", \"file\": " + JsonText(e.File);
    if (e.Status) line += std::string(", \"status\": \"") + StatusName(*e.Status) + "\"";
    if (e.Op == "volume") line += ", \"value\": " + std::to_string(e.Value);
    // The brace closes the object only here, after the optional fields have been appended.
    std::fprintf(file, "%s}\n", line.c_str());
  }
  // Buffered text may reach the disk only at this close, so a full disk can show up here first.
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

// Checks the arguments and the package before it creates anything, then drives the player's own
// window over a headless platform and saves the canvas whenever it has changed. Returns 1 when the
// package cannot be read or the saver ends during FormCreate; bad arguments throw TUsageError.
int RunPlay(const std::vector<std::string>& args) {
  std::string saverPath, out, mediaLog;
  int32_t seconds = 20, width = 800, height = 600, every = 250;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value it returns, so the loop's own ++i then steps past both the option
    // and its value.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw TUsageError("missing value after " + arg);
      return args[++i];
    };
    if (arg == "--seconds") seconds = Number(value(), "number of seconds");
    else if (arg == "--every") every = Number(value(), "interval");
    else if (arg == "--out") out = value();
    else if (arg == "--media-log") mediaLog = value();
    else if (arg == "--size") {
      const std::string& v = value();
      // "800x600" splits at index 3 into "800" and "600". Of "800x600x2" the second part is
      // "600x2", which Number refuses.
      size_t x = v.find('x');
      if (x == std::string::npos) throw TUsageError("the size is WxH, not \"" + v + "\"");
      width = Number(v.substr(0, x), "width");
      height = Number(v.substr(x + 1), "height");
    } else if (!arg.empty() && arg[0] == '-') {
      throw TUsageError("unknown option " + arg);
    } else if (saverPath.empty()) {
      saverPath = arg;
    } else {
      throw TUsageError("unexpected argument " + arg);
    }
  }
  if (saverPath.empty()) throw TUsageError("no saver given");
  if (out.empty()) throw TUsageError("no output folder given (--out DIR)");
  // A file the player could not read is reported as saverkit reports it elsewhere, by the reason.
  if (!ReadPackageOrReport(saverPath, "play")) return 1;
  fs::create_directories(out);
  // Scratch space for the platform inside the output folder, removed again before either return
  // that follows.
  fs::path work = fs::path(out) / ".work";
  fs::create_directories(work);

  THeadlessOptions options;
  options.Monitors = {TRect{0, 0, width, height}};
  options.WorkFolder = work.string();
  options.Fonts = true;
  THeadlessPlatform platform(options);  // settings in memory: the user's own stay untouched
  TRandom random;
  // Declared after the platform whose services it is given, so it is destroyed before the
  // platform. "/s" is the argument with which Windows tells a screen saver to run its show.
  TSSWindow window(platform.Services(), TStartInfo{fs::absolute(saverPath).string(), saverPath, {"/s"}},
                   random);
  window.FormCreate();
  // FormCreate can already terminate the loop. There is no show to record then, so the scratch
  // folder goes and the status is 1.
  if (platform.Loop.Terminated()) {
    std::fprintf(stderr, "saverkit play: %s: the saver ended as it started\n", saverPath.c_str());
    fs::remove_all(work);
    return 1;
  }
  platform.Windows.Main().Show();
  window.FormShow();

  const TBitmap32& canvas = platform.Windows.Main().Surface().Canvas();
  TBitmap32 last;
  int written = 0;
  const uint64_t start = platform.Clock.NowMs();
  // The product is made in 64 bits, as 3000000 seconds in milliseconds would overflow int32_t.
  // With the defaults t takes the values 0, 250, ... 20000, which is 81 looks at the screen, fewer
  // if the saver ends by itself.
  for (uint64_t t = 0; t <= uint64_t(seconds) * 1000 && !platform.Loop.Terminated(); t += uint64_t(every)) {
    // The limit is counted from start and not from the previous stop, so the steps cannot drift.
    platform.Loop.RunUntil(start + t);
    // Compared with the last picture written, so the number in a file name counts changes and not
    // time: a screen that stands still for ten looks adds no file.
    if (!(canvas == last)) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%04d.png", ++written);
      SavePng(canvas, (fs::path(out) / name).string());
      last = canvas;
    }
  }
  std::printf("%d frames of %d seconds of the show in %s\n", written, seconds, out.c_str());
  fs::remove_all(work);
  if (!mediaLog.empty()) WriteMediaLog(platform.Media.Log, start, mediaLog);
  return 0;
}

}  // namespace

// The values fill TCommand's fields by position, so their order has to follow the struct. The
// command needs external linkage, because the table in saverkit_main.cpp takes its address.
extern const TCommand kPlayCommand = {
    "play",
    "SAVER --out DIR [--seconds N] [--size WxH] [--every MS] [--media-log FILE]",
    "run a saver's show on a virtual screen and write what it shows as pictures",
    "The real player runs full screen on a virtual screen of WxH (800x600) with a virtual clock,\n"
    "for N seconds of the show (20); every MS milliseconds (250) the screen is written to\n"
    "DIR/frame-NNNN.png when it changed. The user's own settings are not read or written.\n"
    "Music and enter sounds play on virtual players that last as long as their files; with\n"
    "--media-log every operation of the players goes to FILE, one JSON line each:\n"
    "{\"t\": ms, \"player\": \"SndPlay\", \"op\": \"play\", \"file\": \"SSSND.wav\"} (notify lines\n"
    "also carry \"status\").\n",
    RunPlay};

}  // namespace saver
