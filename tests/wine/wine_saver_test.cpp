// The Windows saver as a Windows user meets it, under Wine on a private Xvfb: a saver built by
// the Linux saverkit from the Windows player, started with the screen-saver command line, driven
// with xdotool and checked by xwd screenshots; the same package on the Linux player gives the
// reference pixels. What the Linux player must do alike is played from the scenarios of
// saver_scenarios.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "backends/codecs/png_file.h"
#include "pictures/picture_fixtures.h"
#include "slideshow/pres_panel.h"
#include "saver_scenarios.h"
#include "wine_support.h"

namespace saver::wine {
namespace {

using namespace std::chrono_literals;
using e2e::Near;
using e2e::PollUntil;

constexpr int32_t kW = TWineSession::kScreenW, kH = TWineSession::kScreenH;
constexpr uint32_t kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u, kRed = 0xFFFF0000u;
constexpr char kSaverName[] = "Wine Saver";
const std::string kSettingsKey = std::string("HKCU\\Software\\Lumivane\\") + kSaverName;

// A picture with detail everywhere (gradients and rings), so that a misplaced or differently
// scaled picture changes many pixels.
void WriteDetailedPicture(const std::filesystem::path& file, int32_t w, int32_t h) {
  TBitmap32 picture(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double d = std::hypot(x - w * 0.4, y - h * 0.55);
      const auto ring = uint8_t(127 + 127 * std::sin(d / 6.0));
      picture.SetPixel(x, y, Color32(uint8_t(x * 255 / w), ring, uint8_t(y * 255 / h)));
    }
  SavePng(picture, file.string());
}

// The detailed 300 x 200 picture fitted proportionally (1024 x 683 at y 42 on the 1024 x 768
// screen) over a green background, then a blue 100 x 100 picture centred at its own size.
std::string Manifest(int seconds, const std::string& extraItems = "", const std::string& fixedExtra = "") {
  return std::string(R"(strings = [")") + kSaverName + R"(", "1.0", "", "", "", "", "", "", "", "", "", "", "", "", "", "", [1]]
)" + extraItems + R"(
[fixed]
Seconds = )" + std::to_string(seconds) + R"(
DisplayOrder = 0
StartWithFirst = 1
EffectSpeed = 10
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
)" + fixedExtra + R"(
[[pictures]]
file = "detail.png"
SizeMode = 0

[[pictures]]
file = "blue.png"
SizeMode = 4
)";
}

// A 16-bit mono PCM WAV file: a 440 Hz tone of `ms` milliseconds.
void WriteTone(const std::filesystem::path& file, uint32_t ms) {
  constexpr uint32_t kRate = 22050;
  const uint32_t samples = kRate * ms / 1000;
  std::string bytes;
  const auto put16 = [&bytes](uint32_t v) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  };
  const auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  bytes += "RIFF";
  put32(36 + samples * 2);
  bytes += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  bytes += "data";
  put32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) put16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440 * i / kRate))));
  e2e::WriteText(file, bytes);
}

// What a program asked of the media devices and what they answered, from Wine's trace of its
// media control interface and of its wave audio device (WINEDEBUG +mci,+mciwave with
// +timestamp): the commands sent, the length of each sound file the device opened (from the
// file's format and data chunk as the device read them) and the completion notifications posted,
// in the order of the trace.
struct TMciEvent {
  uint64_t Ms = 0;     // the system's tick count
  std::string What;    // "MCI_OPEN", "MCI_PLAY", "MCI_CLOSE", ..., "length" or "notify"
  std::string Detail;  // a command's flags, a file's length in milliseconds, a notification's
                       // status (1: successful)
};

std::vector<TMciEvent> ReadMciTrace(const std::filesystem::path& file) {
  static const std::regex kCommand(
      R"(^(\d+)\.(\d{3}):[0-9a-f]+:trace:mci:mciSendCommandW \([0-9a-f]+, (MCI_[A-Z_]+), ([0-9a-f]+),)");
  static const std::regex kNotify(
      R"(^(\d+)\.(\d{3}):[0-9a-f]+:trace:mci:mciDriverNotify \([0-9A-Fa-f]+, [0-9a-f]+, ([0-9a-f]+)\))");
  static const std::regex kBytesPerSecond(R"(trace:mciwave:WAVE_mciReadFmt nAvgBytesPerSec=(\d+))");
  static const std::regex kData(
      R"(^(\d+)\.(\d{3}):[0-9a-f]+:trace:mciwave:WAVE_mciReadFmt Chunk Found ckid=data .*cksize=([0-9A-Fa-f]+))");
  std::vector<TMciEvent> events;
  std::ifstream in(file);
  std::string line;
  std::smatch m;
  uint64_t bytesPerSecond = 0;
  const auto ms = [&m] { return std::stoull(m[1]) * 1000 + std::stoull(m[2]); };
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, kCommand)) {
      events.push_back({ms(), m[3], m[4]});
    } else if (std::regex_search(line, m, kNotify)) {
      events.push_back({ms(), "notify", m[3]});
    } else if (std::regex_search(line, m, kBytesPerSecond)) {
      bytesPerSecond = std::stoull(m[1]);
    } else if (std::regex_search(line, m, kData) && bytesPerSecond > 0) {
      events.push_back({ms(), "length", std::to_string(std::stoull(m[3], nullptr, 16) * 1000 / bytesPerSecond)});
    }
  }
  return events;
}

// The string values of a registry key as `reg query` lists them, by name.
std::map<std::string, std::string> RegistryStrings(const std::string& listing) {
  std::map<std::string, std::string> values;
  static const std::regex kLine(R"(^\s+(\S+)\s+REG_SZ\s+(.*?)\s*$)");
  std::istringstream in(listing);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_match(line, m, kLine)) values[m[1]] = m[2];
  return values;
}

// A 24-bit bottom-up Windows bitmap file, as the saver writes the wallpaper; empty when the file
// is missing or of another kind.
TBitmap32 ReadBmp24(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u16 = [&b](size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8; };
  const auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || u16(28) != 24) return {};
  const auto width = int32_t(u32(18)), height = int32_t(u32(22));
  const uint32_t offset = u32(10), stride = (uint32_t(width) * 3 + 3) & ~3u;
  if (width <= 0 || height <= 0 || offset + uint64_t(stride) * uint32_t(height) > b.size()) return {};
  TBitmap32 bitmap(width, height);
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + size_t(height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = row + size_t(x) * 3;
      bitmap.SetPixel(x, y, Color32(uint8_t(b[at + 2]), uint8_t(b[at + 1]), uint8_t(b[at])));
    }
  }
  return bitmap;
}

// A JPEG picture of four plain quarters: top left, top right, bottom left, bottom right.
constexpr uint32_t kQuarters[4] = {0xFFC03020u, 0xFF2060C0u, 0xFFE0C040u, 0xFF40A060u};

void WriteQuartersJpeg(const std::filesystem::path& file, int32_t w, int32_t h) {
  TBitmap32 picture(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) picture.SetPixel(x, y, kQuarters[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
  testing::WriteJpeg(file.string(), picture, 95);
}

// Where the quarters' middles are in a picture of that size.
std::vector<TPoint> QuarterMiddles(int32_t w, int32_t h) {
  return {{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}};
}

// The presentation's control panel: 193 x 41 at the bottom centre of the screen, 20 pixels above
// its edge, in the dialog face colour.
constexpr int32_t kPanelW = 193, kPanelH = 41;
constexpr int32_t kPanelLeft = (kW - kPanelW) / 2, kPanelTop = kH - kPanelH - 20;
constexpr uint32_t kPanelFace = 0xFFD4D0C8u;
constexpr TPresActionStates kPlaying{false, true, true, true, true}, kPaused{true, false, true, true, true};

// The middle of a button of the panel, on the screen.
TPoint ButtonCentre(TPresAction action) {
  const TRect r = PresButtonRect(action);
  return TPoint{kPanelLeft + (r.Left + r.Right) / 2, kPanelTop + (r.Top + r.Bottom) / 2};
}

void MoveTo(e2e::TScreenWatcher& screen, TPoint p) {
  screen.Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y)});
}

// How the screen differs from the panel (its buttons enabled as given) at its place over a
// picture of one colour that fills the rest of the screen; empty when it does not.
std::string PanelMismatch(const TBitmap32& shot, uint32_t picture, const TPresActionStates& enabled) {
  if (shot.Width() != kW || shot.Height() != kH) return "no screenshot";
  std::ostringstream out;
  const TBitmap32 panel = DrawPresPanel(enabled);
  if (panel.Width() != kPanelW || panel.Height() != kPanelH) return "the panel is not 193 x 41";
  for (int32_t y = 0; y < kPanelH; ++y)
    for (int32_t x = 0; x < kPanelW; ++x)
      if (!Near(shot.Pixel(kPanelLeft + x, kPanelTop + y), panel.Pixel(x, y), 2)) {
        out << "panel pixel (" << x << ", " << y << ") is " << e2e::Hex(shot.Pixel(kPanelLeft + x, kPanelTop + y))
            << ", drawn " << e2e::Hex(panel.Pixel(x, y));
        return out.str();
      }
  // Its face beside the first and the last button, and above the buttons.
  for (const TPoint p : {TPoint{4, kPanelH / 2}, TPoint{kPanelW - 5, kPanelH / 2}, TPoint{kPanelW / 2, 2}})
    if (!Near(shot.Pixel(kPanelLeft + p.X, kPanelTop + p.Y), kPanelFace, 2)) return "no face colour in the panel";
  // The picture right round it and elsewhere.
  for (int32_t x = kPanelLeft - 1; x <= kPanelLeft + kPanelW; ++x)
    if (!Near(shot.Pixel(x, kPanelTop - 1), picture, 2) || !Near(shot.Pixel(x, kPanelTop + kPanelH), picture, 2))
      return "the picture does not border the panel above and below";
  for (int32_t y = kPanelTop; y < kPanelTop + kPanelH; ++y)
    if (!Near(shot.Pixel(kPanelLeft - 1, y), picture, 2) || !Near(shot.Pixel(kPanelLeft + kPanelW, y), picture, 2))
      return "the picture does not border the panel left and right";
  for (const TPoint p : {TPoint{kW / 2, kH / 2}, TPoint{0, 0}, TPoint{kW - 1, kH - 1}, TPoint{10, kH - 30}})
    if (!Near(shot.Pixel(p.X, p.Y), picture, 2)) return "the picture is not on the rest of the screen";
  return {};
}

// The picture alone: its colour over the whole screen, the panel's place included.
bool PictureAlone(const TBitmap32& shot, uint32_t picture) {
  if (shot.Width() != kW || shot.Height() != kH) return false;
  for (int32_t y = kPanelTop - 1; y <= kPanelTop + kPanelH; ++y)
    for (int32_t x = kPanelLeft - 1; x <= kPanelLeft + kPanelW; ++x)
      if (!Near(shot.Pixel(x, y), picture, 2)) return false;
  return Near(shot.Pixel(kW / 2, kH / 2), picture, 2) && Near(shot.Pixel(0, 0), picture, 2);
}

// A presentation of a red, a blue and a yellow picture, each stretched over the screen, in this
// order, without transitions.
std::string PresentationManifest(int seconds) {
  std::string manifest = std::string(R"(strings = [")") + kSaverName + R"("]
[fixed]
Seconds = )" + std::to_string(seconds) + R"(
DisplayOrder = 0
AllowExe = 1
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
)";
  for (const char* file : {"red.png", "blue.png", "yellow.png"})
    manifest += std::string("\n[[pictures]]\nfile = \"") + file + "\"\nSizeMode = 1\n";
  return manifest;
}

class WindowsSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Session().SkipReason().empty()) GTEST_SKIP() << Session().SkipReason();
    Session().Share(Home());
    WriteDetailedPicture(Home() / "detail.png", 300, 200);
    e2e::WritePicture(Home() / "blue.png", 100, 100, kBlue);
  }
  void TearDown() override {
    FScreen.KeepLastShotOfAFailure();
    // Nothing of this test may outlive it in the shared prefix.
    Session().WaitForIdle();
  }

  static TWineSession& Session() { return TWineSession::Get(); }
  const std::filesystem::path& Home() const { return FHome.Path(); }
  std::filesystem::path WindowsSaverFile() const { return Home() / "wine.scr"; }

  // The saver built by saverkit around the Windows player.
  void BuildWindowsSaver(const std::string& manifest) {
    const std::filesystem::path player = WindowsBin() / "saver.scr";
    ASSERT_TRUE(std::filesystem::exists(player)) << player << " is missing: build it with scripts/windows";
    e2e::WriteText(Home() / "manifest.toml", manifest);
    ASSERT_EQ(e2e::RunProgram({e2e::SaverkitPath().string(), "build", (Home() / "manifest.toml").string(), "-o",
                               WindowsSaverFile().string(), "--player", player.string()}),
              0);
  }

  // The saver as a user keeps it: in a folder of drive C whose name, like its own, is not ASCII.
  TChild StartSaver(const std::vector<std::string>& args) { return StartCopy(WindowsSaverFile(), kSaverFileName, args); }
  TChild StartCopy(const std::filesystem::path& file, const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> argv{Session().PutOnDriveC(file, kSaverFolder, name)};
    argv.insert(argv.end(), args.begin(), args.end());
    return Session().Start(argv);
  }
  static constexpr char kSaverFolder[] = "Fotos von J\xc3\xbcrgen";
  static constexpr char kSaverFileName[] = "Strand \xc3\x9c" "bersicht.scr";

  TBitmap32 Shot() { return FScreen.Shot(); }
  bool WaitForColour(int32_t x, int32_t y, uint32_t colour, std::chrono::milliseconds timeout) {
    return FScreen.WaitForColour(x, y, colour, timeout);
  }
  void Xdotool(const std::vector<std::string>& args) { FScreen.Xdotool(args); }

  void ExpectNoItemWorkFiles() {
    const std::filesystem::path temp = Session().TempFolder();
    ASSERT_FALSE(temp.empty()) << "the prefix has no temporary folder";
    EXPECT_EQ(e2e::FilesStartingWith(temp, {"SSIMG", "SSESND", "SSSND"}), std::vector<std::string>{});
  }

  // The first picture as the Linux player shows the same package on a screen of the same size.
  TBitmap32 LinuxFirstPicture(const std::string& manifest) {
    const std::filesystem::path linuxSaver = Home() / "linux.scr";
    e2e::BuildSaver(Home(), manifest, linuxSaver);
    e2e::TXvfb x(kW, kH);
    TChild saver({linuxSaver.string(), "/s"}, e2e::IsolatedEnv(x, Home() / "linux-home"));
    TBitmap32 shot;
    const bool shown = PollUntil(10s, [&] {
      shot = e2e::Screenshot(x);
      return Near(shot.Pixel(kW / 2, 10), kGreen) && !Near(shot.Pixel(kW / 2, kH / 2), kGreen);
    });
    EXPECT_TRUE(shown) << "the Linux player showed no first picture";
    return shot;
  }

  // The wallpaper file, in the user's application data.
  static std::filesystem::path WallpaperPath() {
    return Session().AppDataFolder() / "Lumivane" / "Screen Saver Wallpaper.bmp";
  }
  static constexpr char kWindowsWallpaperPath[] =
      "c:\\users\\jos\xc3\xa9\\appdata\\roaming\\lumivane\\screen saver wallpaper.bmp";
  static constexpr char kDesktopKey[] = "HKCU\\Control Panel\\Desktop";
  // Wallpaper values that a saver must replace.
  static void ResetWallpaper() {
    for (const char* name : {"Wallpaper", "TileWallpaper", "WallpaperStyle", "WallpaperOriginX", "WallpaperOriginY"})
      ASSERT_EQ(Session().Run({"reg", "add", kDesktopKey, "/v", name, "/t", "REG_SZ", "/d", "7", "/f"}), 0);
  }

  // A saver showing one picture, `file` (a JPEG of quarters, or a yellow bitmap, of w x h), at its
  // own size on green, run with the user's "Stretch" setting: F2 makes it the wallpaper, with
  // `style` as WallpaperStyle, and ends the saver.
  void SetWallpaperWithF2(const std::string& file, int32_t w, int32_t h, int stretch, const std::string& style) {
    SCOPED_TRACE(file + " " + std::to_string(w) + " x " + std::to_string(h) + ", Stretch " + std::to_string(stretch));
    const std::filesystem::path picture = Home() / file;
    const bool jpeg = picture.extension() == ".jpg";
    if (jpeg) WriteQuartersJpeg(picture, w, h);
    else e2e::WriteBitmapFile(picture, w, h, kYellow);
    // The picture's own size mode: what the user chose changes the wallpaper only.
    BuildWindowsSaver(std::string(R"(strings = [")") + kSaverName + R"("]
[fixed]
Seconds = 30
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00

[[pictures]]
file = ")" + file + R"("
SizeMode = 2
)");
    ASSERT_EQ(Session().Run({"reg", "add", kSettingsKey, "/v", "Stretch", "/t", "REG_DWORD", "/d",
                             std::to_string(stretch), "/f"}),
              0);

    TChild saver = StartSaver({"/s"});
    const int32_t left = (kW - w) / 2, top = (kH - h) / 2;
    const std::vector<TPoint> middles = QuarterMiddles(w, h);
    ASSERT_TRUE(PollUntil(15s, [&] {
      const TBitmap32 shot = Shot();
      if (!Near(shot.Pixel(kW / 2, 10), kGreen)) return false;
      for (size_t i = 0; i < middles.size(); ++i)
        if (!Near(shot.Pixel(left + middles[i].X, top + middles[i].Y), jpeg ? kQuarters[i] : kYellow)) return false;
      return true;
    })) << "the picture did not show";

    // Its key down sets the wallpaper, its key up ends the saver.
    Xdotool({"key", "F2"});
    const std::optional<int> status = saver.WaitFor(10s);
    if (!status) {
      // An error the saver reported stops it in its message box: the test shows what it says.
      Shot();
      std::string message;
      Session().Run({(WindowsBin() / "message_box_text.exe").string(), kSaverName, "2"}, &message);
      FAIL() << "the saver still runs after F2; its message: " << message;
    }
    EXPECT_EQ(*status, 0);

    std::string listing;
    ASSERT_EQ(Session().Run({"reg", "query", kDesktopKey}, &listing), 0);
    const std::map<std::string, std::string> values = RegistryStrings(listing);
    const auto value = [&values](const std::string& name) {
      const auto found = values.find(name);
      return found == values.end() ? std::string("(none)") : found->second;
    };
    // The file's name as another program reads it from the registry, accents and all.
    std::string path;
    ASSERT_EQ(Session().Run({(WindowsBin() / "registry_text.exe").string(), "Control Panel\\Desktop", "Wallpaper"}, &path),
              0);
    std::transform(path.begin(), path.end(), path.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
    EXPECT_EQ(path, kWindowsWallpaperPath) << listing;
    EXPECT_EQ(value("TileWallpaper"), "0") << listing;
    EXPECT_EQ(value("WallpaperStyle"), style) << listing;
    EXPECT_EQ(value("WallpaperOriginX"), "0") << listing;
    EXPECT_EQ(value("WallpaperOriginY"), "0") << listing;

    // The picture as stored, at its own size: a JPEG decoded into a bitmap, a bitmap as it is.
    ASSERT_TRUE(std::filesystem::exists(WallpaperPath())) << "no wallpaper file";
    if (jpeg) {
      const TBitmap32 saved = ReadBmp24(WallpaperPath());
      ASSERT_EQ(saved.Width(), w) << "not a 24-bit bitmap of the picture's size";
      ASSERT_EQ(saved.Height(), h);
      for (size_t i = 0; i < middles.size(); ++i)
        EXPECT_TRUE(Near(saved.Pixel(middles[i].X, middles[i].Y), kQuarters[i]))
            << "quarter " << i << ": " << e2e::Hex(saved.Pixel(middles[i].X, middles[i].Y));
    } else {
      std::ifstream a(picture, std::ios::binary), b(WallpaperPath(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}))
          << "the bitmap was not copied as it is";
    }
    // The picture's work file is gone.
    EXPECT_EQ(e2e::FilesStartingWith(Session().TempFolder(), {"SSWIMG"}), std::vector<std::string>{});
    Session().WaitForIdle();
    ASSERT_EQ(Session().Run({"reg", "delete", kSettingsKey, "/f"}), 0);
  }

  // A sound server of this test's own whose null sink plays in real time to nothing.
  TChild StartSoundServer() {
    const std::filesystem::path pulse = Home() / "pulse";
    std::filesystem::create_directories(pulse / "home");
    std::filesystem::create_directories(pulse / "run");
    std::filesystem::permissions(pulse / "run", std::filesystem::perms::owner_all);
    // The user's own sound server, as on a desktop.
    Session().GiveToUser(pulse);
    TChild server = Session().StartLinuxProgram(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-null-sink",
         "--load=module-native-protocol-unix socket=" + SoundSocket().string() + " auth-anonymous=1"},
        {{"HOME", (pulse / "home").string()}, {"XDG_RUNTIME_DIR", (pulse / "run").string()}});
    EXPECT_TRUE(PollUntil(10s, [&] { return std::filesystem::exists(SoundSocket()); }))
        << "the sound server did not start";
    return server;
  }
  std::filesystem::path SoundSocket() const { return Home() / "pulse" / "native"; }

  // The saver with Wine's sound driver for that server (the session turns the sound drivers
  // off), and the trace of the media devices in `trace`.
  TChild StartSaverWithSound(const std::vector<std::string>& args, const std::filesystem::path& trace) {
    std::vector<std::string> argv{Session().PutOnDriveC(WindowsSaverFile(), kSaverFolder, kSaverFileName)};
    argv.insert(argv.end(), args.begin(), args.end());
    return Session().Start(argv, trace,
                           {{"WINEDLLOVERRIDES", "mscoree,mshtml=;winealsa.drv=d"},
                            {"PULSE_SERVER", "unix:" + SoundSocket().string()},
                            {"WINEDEBUG", "-all,+timestamp,+mci,+mciwave"}});
  }

  e2e::TTempFolder FHome;
  e2e::TScreenWatcher FScreen{Session().X(), std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "failed"};
};

// The scenarios that the Linux player plays too (saver_scenarios.h), on the Windows player.
class WindowsSaverScenario : public WindowsSaver,
                             public e2e::ISaverDriver,
                             public ::testing::WithParamInterface<e2e::TSaverScenario> {
 protected:
  // The saver and the host end before the prefix is waited for, as a test's own programs do.
  void TearDown() override {
    FSaver.reset();
    FHost.reset();
    WindowsSaver::TearDown();
  }

  std::chrono::milliseconds Time(e2e::TWait wait) const override {
    switch (wait) {
      case e2e::TWait::Picture:
      case e2e::TWait::Follow:
        return 15s;
      case e2e::TWait::Quiet:
        return 1000ms;
      case e2e::TWait::EndAfterInput:
      case e2e::TWait::End:
        return 5000ms;
    }
    return 15s;
  }
  void WriteBitmap(const std::string& file, int32_t w, int32_t h, uint32_t colour) override {
    e2e::WriteBitmapFile(Home() / file, w, h, colour);
  }
  void Build(const std::string& extraItems) override {
    FManifest = Manifest(3, extraItems);
    BuildWindowsSaver(FManifest);
  }
  void PrepareFirstPicture() override { FReference = LinuxFirstPicture(FManifest); }
  void Damage(int64_t bytes) override {
    std::filesystem::resize_file(WindowsSaverFile(), std::filesystem::file_size(WindowsSaverFile()) - uint64_t(bytes));
  }
  void Start(const std::vector<std::string>& args) override { FSaver.emplace(StartSaver(args)); }
  void StartPreview() override { Start({"/p", FHostHandle}); }
  TChild& Saver() override { return *FSaver; }
  TBitmap32 Shot() override { return WindowsSaver::Shot(); }
  void Xdotool(const std::vector<std::string>& args) override { WindowsSaver::Xdotool(args); }

  // The first picture at once, fitted over the background: every pixel as the Linux player shows
  // it (both fit and scale with the same code; PNG decoders agree exactly).
  void ExpectFirstPicture() override {
    ASSERT_TRUE(PollUntil(15s, [&] {
      TBitmap32 shot = WindowsSaver::Shot();
      return Near(shot.Pixel(kW / 2, 10), kGreen) && Near(shot.Pixel(kW / 2, kH / 2), FReference.Pixel(kW / 2, kH / 2));
    })) << "no first picture";
    const TBitmap32 first = WindowsSaver::Shot();
    ASSERT_EQ(first.Width(), FReference.Width());
    ASSERT_EQ(first.Height(), FReference.Height());
    int64_t differing = 0;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        if (!Near(first.Pixel(x, y), FReference.Pixel(x, y), 2)) ++differing;
    EXPECT_EQ(differing, 0) << "pixels that differ from the Linux player's";
  }
  void ExpectNoItemWorkFiles() override { WindowsSaver::ExpectNoItemWorkFiles(); }

  // The message box's text, read by another program, which answers it.
  void AnswerPackageMessage() override {
    std::string text;
    ASSERT_EQ(Session().Run({(WindowsBin() / "message_box_text.exe").string(), "Screen Saver"}, &text), 0)
        << "no message box";
    EXPECT_EQ(text,
              "The screen saver can not run because of one of the following reasons:\r\n\r\n"
              "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error");
  }

  // The host window takes its commands through files in a control folder.
  void OpenHost(int32_t w, int32_t h) override {
    FHostControl = Home() / "host";
    std::filesystem::create_directories(FHostControl);
    Session().GiveToUser(FHostControl);
    FHost.emplace(Session().Start(
        {(WindowsBin() / "host_window.exe").string(), std::to_string(w), std::to_string(h), FHostControl.string()}));
    ASSERT_TRUE(PollUntil(20s, [&] {
      std::ifstream in(FHostControl / "handle");
      return bool(in >> FHostHandle);
    })) << "the host window did not start";
  }
  // The preview is a child window of the host, filling its client area and following it. (Wine 8
  // does not show a child window that belongs to another process, so what it draws cannot be
  // seen on screen here; the same code draws the main window, whose pixels the first scenario
  // checks.)
  void ExpectPreviewFills(int32_t w, int32_t h, std::chrono::milliseconds within) override {
    const std::string expected = "LumivaneSaverForm " + std::to_string(w) + " " + std::to_string(h);
    ASSERT_TRUE(PollUntil(within, [&] {
      std::string children;
      Session().Run({(WindowsBin() / "window_children.exe").string(), FHostHandle}, &children);
      return children.find(expected) != std::string::npos;
    })) << "the preview is not a child of the host window of " << w << " x " << h;
    EXPECT_TRUE(Saver().Running());
  }
  void ResizeHost(int32_t w, int32_t h) override {
    e2e::WriteText(FHostControl / "resize", std::to_string(w) + " " + std::to_string(h) + "\n");
  }
  void CloseHost() override { e2e::WriteText(FHostControl / "close", ""); }
  void ExpectHostEnded() override { EXPECT_TRUE(FHost->WaitFor(5000ms)) << "the host window did not end"; }

  std::string FManifest;
  TBitmap32 FReference;
  std::optional<TChild> FSaver;
  std::filesystem::path FHostControl;
  std::optional<TChild> FHost;
  std::string FHostHandle;
};

TEST_P(WindowsSaverScenario, Plays) { e2e::PlayScenario(*this, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenarios, WindowsSaverScenario, ::testing::ValuesIn(e2e::SaverScenarios()),
                         [](const ::testing::TestParamInfo<e2e::TSaverScenario>& scenario) {
                           return scenario.param.Name;
                         });

TEST_F(WindowsSaver, APhoneVideoPlaysInItsPanelThroughTheSystemsDecoders) {
  // Four seconds of magenta as a phone records it (H.264 and AAC in MPEG-4), decoded by the
  // decoders Wine offers the "mpegvideo" device (GStreamer's), then a blue picture.
  const std::filesystem::path clip = Home() / "clip.mp4";
  ASSERT_EQ(e2e::RunProgram({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "color=c=magenta:s=320x240:r=25:d=4", "-f", "lavfi", "-i", "sine=d=4", "-shortest",
                             "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", clip.string()}),
            0);
  BuildWindowsSaver(std::string(R"(strings = [")") + kSaverName + R"("]
[fixed]
Seconds = 2
DisplayOrder = 0
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00
MuteVideo = 1

[[pictures]]
file = "clip.mp4"
SizeMode = 2

[[pictures]]
file = "blue.png"
SizeMode = 4
)");
  // The video renderer draws through Direct3D, which Wine renders with OpenGL into a window that
  // an X screenshot of a plain Xvfb does not show (it is drawn off screen); Wine's GDI renderer
  // of Direct3D draws the same frames where a screenshot sees them.
  const std::string direct3D = "HKCU\\Software\\Wine\\Direct3D";
  ASSERT_EQ(Session().Run({"reg", "add", direct3D, "/v", "renderer", "/t", "REG_SZ", "/d", "gdi", "/f"}), 0);
  // The prefix is shared by the other tests: the setting goes however this one ends.
  const std::unique_ptr<void, std::function<void(void*)>> restore(this, [&](void*) {
    Session().WaitForIdle();
    Session().Run({"reg", "delete", direct3D, "/v", "renderer", "/f"});
  });
  constexpr uint32_t kMagenta = 0xFFFF00FFu;
  TChild saver = StartSaver({"/s"});
  // A 321 x 241 panel in the middle of the screen, the frames stretched to it.
  ASSERT_TRUE(WaitForColour(kW / 2, kH / 2, kMagenta, 20s)) << "no video frame";
  const auto videoSeen = std::chrono::steady_clock::now();
  const TBitmap32 shot = Shot();
  for (const auto& [x, y] : {std::pair{353, 265}, {671, 265}, {353, 503}, {671, 503}})
    EXPECT_TRUE(Near(shot.Pixel(x, y), kMagenta, 8)) << x << "," << y << ": " << e2e::Hex(shot.Pixel(x, y));
  for (const auto& [x, y] : {std::pair{348, 384}, {676, 384}, {512, 260}, {512, 508}, {10, 10}})
    EXPECT_TRUE(Near(shot.Pixel(x, y), kGreen)) << x << "," << y << ": " << e2e::Hex(shot.Pixel(x, y));
  // Its end brings the picture after it.
  ASSERT_TRUE(WaitForColour(kW / 2, kH / 2, kBlue, 15s)) << "the show did not move on after the video";
  EXPECT_GE(std::chrono::steady_clock::now() - videoSeen, 2500ms) << "the video did not play its four seconds";
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(saver.WaitFor(10s)) << "the saver still runs after Escape";
  ExpectNoItemWorkFiles();
}

TEST_F(WindowsSaver, ReadsItsSettingsFromTheRegistryAndAKeyEndsIt) {
  BuildWindowsSaver(Manifest(30));
  // The user's choice in the registry: a mouse move does not end the saver.
  const std::string key = std::string("HKCU\\Software\\Lumivane\\") + kSaverName;
  ASSERT_EQ(Session().Run({"reg", "add", key, "/v", "ExitMouseMove", "/t", "REG_DWORD", "/d", "0", "/f"}), 0);
  std::string query;
  ASSERT_EQ(Session().Run({"reg", "query", key, "/v", "ExitMouseMove"}, &query), 0);
  EXPECT_NE(query.find("REG_DWORD"), std::string::npos) << query;

  TChild saver = StartSaver({"/s"});
  ASSERT_TRUE(WaitForColour(kW / 2, 10, kGreen, 15s)) << "no saver on screen";
  Xdotool({"mousemove_relative", "--", "40", "40"});
  EXPECT_FALSE(saver.WaitFor(1000ms)) << "a mouse move ended the saver although the registry says not to";
  Xdotool({"key", "a"});
  const std::optional<int> status = saver.WaitFor(5000ms);
  ASSERT_TRUE(status) << "the saver still runs after a key";
  EXPECT_EQ(*status, 0);
  ExpectNoItemWorkFiles();
  ASSERT_EQ(Session().Run({"reg", "delete", key, "/f"}), 0);
}

TEST_F(WindowsSaver, ASecondConfigurationStartBringsTheFirstPanelBackAndShowsNone) {
  BuildWindowsSaver(Manifest(3));
  const std::string key = std::string("HKCU\\Software\\Lumivane\\") + kSaverName;
  Session().Run({"reg", "delete", key, "/f"});
  TChild first = StartSaver({"/c"});
  ASSERT_TRUE(Session().FindWindowTitled(kSaverName, 20s)) << "no configuration panel";
  const auto state = [&](const char* action) {
    std::string said;
    std::vector<std::string> args{(WindowsBin() / "window_state.exe").string(), kSaverName};
    if (action) args.emplace_back(action);
    Session().Run(args, &said);
    return said.substr(0, said.find_first_of("\r\n"));
  };
  // Minimized, as a user leaves a panel to look for it later. (Wine keeps a minimized window the
  // foreground one, where Windows activates the next.)
  EXPECT_EQ(state("minimize").substr(0, 10), "minimized ");

  TChild second = StartSaver({"/c"});
  const std::optional<int> status = second.WaitFor(20s);
  ASSERT_TRUE(status) << "the second start still runs";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(PollUntil(5s, [&] { return state(nullptr) == "normal foreground"; }))
      << "the first panel is " << state(nullptr);
  EXPECT_TRUE(first.Running());
  Shot();

  // The first panel, in front and with the keyboard, closes as usual and writes the settings.
  Xdotool({"key", "Escape"});
  const std::optional<int> closed = first.WaitFor(10s);
  ASSERT_TRUE(closed) << "the panel did not close";
  EXPECT_EQ(*closed, 0);
  std::string query;
  EXPECT_EQ(Session().Run({"reg", "query", key, "/v", "Seconds"}, &query), 0) << query;
  Session().Run({"reg", "delete", key, "/f"});
}

TEST_F(WindowsSaver, ConfigurationShowsThePanelWhoseKeysChangeTheSettingsThatClosingWrites) {
  BuildWindowsSaver(Manifest(3));
  const std::string key = std::string("HKCU\\Software\\Lumivane\\") + kSaverName;
  Session().Run({"reg", "delete", key, "/f"});
  TChild saver = StartSaver({"/c"});
  // The panel is the form, titled with the saver's name once the package is read.
  const std::optional<uint64_t> panel = Session().FindWindowTitled(kSaverName, 20s);
  ASSERT_TRUE(panel) << "no configuration panel";
  EXPECT_TRUE(saver.Running());

  // Every page, as the page control's arrow keys bring them (the control has the keyboard
  // first), kept for a person to look at. Each page looks different, and shows the dialog's face.
  const std::filesystem::path shots = std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "screenshots";
  std::filesystem::create_directories(shots);
  const std::vector<std::string> pages{"general", "position", "effects", "sound", "behavior"};
  const auto same = [](const TBitmap32& a, const TBitmap32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  std::vector<TBitmap32> seen;
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) Xdotool({"key", "Right"});
    // A page is there once the window shows something new and has finished painting it (two
    // shots in a row are the same).
    TBitmap32 shot, previous;
    ASSERT_TRUE(PollUntil(
        10s,
        [&] {
          previous = shot;
          try {
            shot = FScreen.Shot(*panel);
          } catch (const std::exception&) {
            return false;  // not mapped yet
          }
          if (shot.Width() < 300 || shot.Height() < 200 || !same(shot, previous)) return false;
          return std::none_of(seen.begin(), seen.end(),
                              [&](const TBitmap32& earlier) { return same(earlier, shot); });
        },
        200ms))
        << "the page " << pages[page] << " did not show";
    e2e::Keep(shot, shots / ("config-" + std::to_string(page + 1) + "-" + pages[page] + ".png"));
    int64_t black = 0;
    for (int32_t y = 0; y < shot.Height(); ++y)
      for (int32_t x = 0; x < shot.Width(); ++x)
        if (Near(shot.Pixel(x, y), 0xFF000000u)) ++black;
    EXPECT_LT(black, int64_t(shot.Width()) * shot.Height() / 4) << pages[page] << " is not painted";
    seen.push_back(shot);
  }

  // Back on the General page the seconds field takes 12 (its label's accelerator leads to it);
  // from there Ctrl+Shift+Tab goes round to the page before, the Behavior page, where the Escape
  // key becomes an exit condition through its accelerator. Enter presses Close.
  for (int i = 0; i < 4; ++i) Xdotool({"key", "Left"});
  Xdotool({"key", "alt+d"});
  Xdotool({"type", "12"});
  Xdotool({"key", "ctrl+shift+Tab"});
  Xdotool({"key", "alt+e"});
  Xdotool({"key", "Return"});
  const std::optional<int> status = saver.WaitFor(10s);
  ASSERT_TRUE(status) << "the panel did not close";
  EXPECT_EQ(*status, 0);

  std::string query;
  ASSERT_EQ(Session().Run({"reg", "query", key}, &query), 0) << "closing the panel wrote no settings";
  const auto value = [&query](const std::string& name) {
    std::smatch m;
    const std::regex line("\\n\\s*" + name + "\\s+REG_DWORD\\s+(0x[0-9a-fA-F]+)");
    return std::regex_search(query, m, line) ? std::stoul(m[1], nullptr, 16) : 0xFFFFFFFFul;
  };
  EXPECT_EQ(value("Seconds"), 12u) << query;
  EXPECT_EQ(value("ExitESC"), 1u) << query;
  EXPECT_EQ(value("ExitMouseMove"), 1u) << query;
  EXPECT_EQ(value("EffectSpeed"), 10u) << query;
  ASSERT_EQ(Session().Run({"reg", "delete", key, "/f"}), 0);
}

// A screen scaled to 150 % (144 dots per inch): the show has the screen's own pixels, not a
// smaller picture the system stretches, and the configuration panel grows with the resolution.
TEST_F(WindowsSaver, OnAScreenScaledTo150PercentTheShowHasTheScreensPixelsAndThePanelGrows) {
  BuildWindowsSaver(Manifest(30));
  struct TTopLevel {
    std::string Handle, Class;
    long Width = 0, Height = 0;
  };
  // The visible top-level window of that title, as a program aware of the resolution sees it.
  const auto topLevel = [&](const std::string& title) {
    std::optional<TTopLevel> found;
    PollUntil(20s, [&] {
      std::string listing;
      Session().Run({(WindowsBin() / "window_children.exe").string(), "0"}, &listing);
      std::istringstream lines(listing);
      std::string line;
      while (std::getline(lines, line)) {
        std::erase(line, '\r');
        std::istringstream in(line);
        TTopLevel w;
        std::string rest;
        if (in >> w.Handle >> w.Class >> w.Width >> w.Height && std::getline(in >> std::ws, rest) && rest == title) {
          found = w;
          return true;
        }
      }
      return false;
    });
    return found;
  };
  // The sizes of the panel's controls of one class, in the order the window lists them.
  const auto controlSizes = [&](const TTopLevel& panel, const std::string& className) {
    std::string listing;
    Session().Run({(WindowsBin() / "window_children.exe").string(), panel.Handle}, &listing);
    std::vector<std::pair<long, long>> sizes;
    std::istringstream lines(listing);
    std::string name;
    long w = 0, h = 0;
    while (lines >> name >> w >> h)
      if (name == className) sizes.emplace_back(w, h);
    return sizes;
  };
  const auto setDpi = [&](int dpi) {
    for (const char* key : {"HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"})
      ASSERT_EQ(Session().Run({"reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"}),
                0);
    Session().WaitForIdle();
  };
  struct TPanel {
    long Width = 0, Height = 0;
    std::vector<std::pair<long, long>> Buttons;
  };
  const auto panelAt = [&](int dpi) {
    setDpi(dpi);
    TPanel result;
    TChild saver = StartSaver({"/c"});
    const std::optional<TTopLevel> panel = topLevel(kSaverName);
    EXPECT_TRUE(panel) << "no configuration panel at " << dpi << " dots per inch";
    if (panel) {
      result.Width = panel->Width;
      result.Height = panel->Height;
      result.Buttons = controlSizes(*panel, "Button");
    }
    Xdotool({"key", "Escape"});
    if (!saver.WaitFor(10s)) saver.Signal(SIGKILL);
    return result;
  };

  const TPanel normal = panelAt(96);
  const TPanel scaled = panelAt(144);
  ASSERT_GT(normal.Width, 0);
  EXPECT_NEAR(double(scaled.Width) / double(normal.Width), 1.5, 0.08) << normal.Width << " -> " << scaled.Width;
  EXPECT_NEAR(double(scaled.Height) / double(normal.Height), 1.5, 0.08) << normal.Height << " -> " << scaled.Height;
  ASSERT_EQ(scaled.Buttons.size(), normal.Buttons.size());
  ASSERT_FALSE(normal.Buttons.empty());
  // The buttons, check boxes and radio buttons, each as wide and as tall again by half.
  for (size_t i = 0; i < normal.Buttons.size(); ++i) {
    SCOPED_TRACE("button " + std::to_string(i));
    if (normal.Buttons[i].first < 8 || normal.Buttons[i].second < 8) continue;  // too small to measure
    EXPECT_NEAR(double(scaled.Buttons[i].first) / double(normal.Buttons[i].first), 1.5, 0.15);
    EXPECT_NEAR(double(scaled.Buttons[i].second) / double(normal.Buttons[i].second), 1.5, 0.15);
  }

  // The show at 144 dots per inch covers the screen's pixels one to one.
  TChild saver = StartSaver({"/s"});
  const std::optional<TTopLevel> show = topLevel(kSaverName);
  ASSERT_TRUE(show) << "no full-screen window";
  EXPECT_EQ(show->Width, kW);
  EXPECT_EQ(show->Height, kH);
  ASSERT_TRUE(WaitForColour(kW / 2, 10, kGreen, 15s)) << "no saver on screen";
  Xdotool({"key", "a"});
  EXPECT_TRUE(saver.WaitFor(5000ms)) << "the saver still runs after a key";
  setDpi(96);
}

TEST_F(WindowsSaver, WithoutTheSystemsPasswordLibrariesPasswordsNeitherChangeNorHoldTheSaver) {
  BuildWindowsSaver(Manifest(30));
  // Password mode: no change dialog on a system without it; the program ends at once.
  TChild change = StartSaver({"/a", "0"});
  const std::optional<int> changed = change.WaitFor(10s);
  ASSERT_TRUE(changed) << "password mode did not end";
  EXPECT_EQ(*changed, 0);

  // The user asks for a password, but the system has no check: the saver ends as without one.
  const std::string desktop = "HKCU\\Control Panel\\Desktop";
  ASSERT_EQ(Session().Run({"reg", "add", desktop, "/v", "ScreenSaveUsePassword", "/t", "REG_DWORD", "/d", "1", "/f"}),
            0);
  TChild saver = StartSaver({"/s"});
  ASSERT_TRUE(WaitForColour(kW / 2, 10, kGreen, 15s)) << "no saver on screen";
  Xdotool({"key", "Escape"});
  const std::optional<int> status = saver.WaitFor(5000ms);
  EXPECT_TRUE(status) << "the saver waited for a password check the system does not have";
  ASSERT_EQ(Session().Run({"reg", "delete", desktop, "/v", "ScreenSaveUsePassword", "/f"}), 0);
}

TEST_F(WindowsSaver, NamedWithExeItRunsAsAPresentationThatOnlyEscapeEnds) {
  BuildWindowsSaver(Manifest(30, "", "AllowExe = 1\n"));
  // Whatever the command line says, the show runs full screen.
  TChild presentation = StartCopy(WindowsSaverFile(), "Vortr\xc3\xa4ge.EXE", {"/c"});
  ASSERT_TRUE(WaitForColour(kW / 2, 10, kGreen, 15s)) << "no presentation on screen";
  Xdotool({"mousemove_relative", "--", "40", "40"});
  Xdotool({"key", "a"});
  EXPECT_FALSE(presentation.WaitFor(1000ms)) << "a presentation ended by a mouse move or a key other than Escape";
  Xdotool({"key", "Escape"});
  const std::optional<int> status = presentation.WaitFor(5000ms);
  ASSERT_TRUE(status) << "Escape did not end the presentation";
  EXPECT_EQ(*status, 0);
}

TEST_F(WindowsSaver, APresentationShowsItsPanelOnAMoveMovesOnByItsButtonsAndClicksHidesItAgainAndEndsOnEscape) {
  e2e::WritePicture(Home() / "red.png", 64, 48, kRed);
  e2e::WritePicture(Home() / "yellow.png", 64, 48, kYellow);
  BuildWindowsSaver(PresentationManifest(30));
  MoveTo(FScreen, TPoint{300, 300});
  TChild presentation = StartCopy(WindowsSaverFile(), "Vortr\xc3\xa4ge.exe", {});
  ASSERT_TRUE(PollUntil(15s, [&] { return PictureAlone(Shot(), kRed); })) << "no first picture alone";

  // A move of 5 pixels is no move; 6 show the panel.
  Xdotool({"mousemove_relative", "--", "5", "5"});
  EXPECT_FALSE(PollUntil(1000ms, [&] { return !PictureAlone(Shot(), kRed); })) << "a move of 5 pixels changed the screen";
  MoveTo(FScreen, TPoint{100, 100});
  std::string mismatch;
  TBitmap32 shot;
  ASSERT_TRUE(PollUntil(5s, [&] {
    shot = Shot();
    return (mismatch = PanelMismatch(shot, kRed, kPlaying)).empty();
  })) << "no panel after a move: " << mismatch;
  const std::filesystem::path shots = std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "screenshots";
  std::filesystem::create_directories(shots);
  e2e::Keep(shot, shots / "presentation-panel.png");

  // Next on the panel: the blue picture, once (the click on the panel is no click outside it).
  MoveTo(FScreen, ButtonCentre(TPresAction::ActNext));
  Xdotool({"click", "1"});
  ASSERT_TRUE(PollUntil(5s, [&] { return (mismatch = PanelMismatch(Shot(), kBlue, kPlaying)).empty(); }))
      << "Next did not bring the second picture under the panel: " << mismatch;
  EXPECT_FALSE(PollUntil(1500ms, [&] { return !PanelMismatch(Shot(), kBlue, kPlaying).empty(); }))
      << "a click on Next moved on more than once";

  // A click outside the panel: the yellow picture.
  MoveTo(FScreen, TPoint{200, 200});
  Xdotool({"click", "1"});
  ASSERT_TRUE(PollUntil(5s, [&] { return (mismatch = PanelMismatch(Shot(), kYellow, kPlaying)).empty(); }))
      << "a click outside the panel did not bring the third picture: " << mismatch;

  // Back: the blue picture again.
  MoveTo(FScreen, ButtonCentre(TPresAction::ActBack));
  Xdotool({"click", "1"});
  ASSERT_TRUE(PollUntil(5s, [&] { return (mismatch = PanelMismatch(Shot(), kBlue, kPlaying)).empty(); }))
      << "Back did not bring the second picture again: " << mismatch;

  // About five seconds after the last move, away from the panel, it is gone.
  MoveTo(FScreen, TPoint{150, 150});
  const auto lastMove = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(PanelMismatch(Shot(), kBlue, kPlaying), "") << "the panel did not stay three seconds after the move";
  EXPECT_TRUE(PollUntil(8s, [&] { return PictureAlone(Shot(), kBlue); })) << "the panel did not go";
  EXPECT_GE(std::chrono::steady_clock::now() - lastMove, 4s) << "the panel went too early";
  // The next move shows it again, over the picture.
  MoveTo(FScreen, TPoint{400, 400});
  EXPECT_TRUE(PollUntil(5s, [&] { return (mismatch = PanelMismatch(Shot(), kBlue, kPlaying)).empty(); }))
      << "no panel after a move once it had gone: " << mismatch;

  // None of the moves and clicks ended the presentation; a key other than Escape does not either.
  Xdotool({"click", "3"});
  Xdotool({"key", "a"});
  EXPECT_FALSE(presentation.WaitFor(1000ms)) << "the presentation ended without Escape";
  Xdotool({"key", "Escape"});
  const std::optional<int> status = presentation.WaitFor(5000ms);
  ASSERT_TRUE(status) << "Escape did not end the presentation";
  EXPECT_EQ(*status, 0);
}

TEST_F(WindowsSaver, APresentationPausedOnItsPanelKeepsThePictureAndThePanelUnderTheCursorPlayGoesOnCloseEndsIt) {
  e2e::WritePicture(Home() / "red.png", 64, 48, kRed);
  e2e::WritePicture(Home() / "yellow.png", 64, 48, kYellow);
  BuildWindowsSaver(PresentationManifest(2));
  MoveTo(FScreen, TPoint{300, 300});
  TChild presentation = StartCopy(WindowsSaverFile(), "Vortr\xc3\xa4ge.exe", {});
  ASSERT_TRUE(PollUntil(15s, [&] { return PictureAlone(Shot(), kRed); })) << "no first picture alone";

  // Pause: the panel shows Play enabled and Pause greyed, over the picture of that moment.
  MoveTo(FScreen, ButtonCentre(TPresAction::ActPause));
  Xdotool({"click", "1"});
  uint32_t paused = 0;
  std::string mismatch;
  ASSERT_TRUE(PollUntil(5s, [&] {
    const TBitmap32 shot = Shot();
    paused = shot.Pixel(kW / 2, kH / 2);
    return (mismatch = PanelMismatch(shot, paused, kPaused)).empty();
  })) << "no paused panel: " << mismatch;
  EXPECT_TRUE(Near(paused, kRed) || Near(paused, kBlue) || Near(paused, kYellow)) << e2e::Hex(paused);

  // Longer than the display time and the panel's five seconds: with the cursor resting on the
  // panel nothing changes.
  EXPECT_FALSE(PollUntil(7s, [&] { return !PanelMismatch(Shot(), paused, kPaused).empty(); }))
      << "the paused show or its panel changed: " << PanelMismatch(Shot(), paused, kPaused);

  // Play: the show goes on, the panel shows Pause again.
  MoveTo(FScreen, ButtonCentre(TPresAction::ActPlay));
  Xdotool({"click", "1"});
  uint32_t next = 0;
  ASSERT_TRUE(PollUntil(5s, [&] {
    const TBitmap32 shot = Shot();
    next = shot.Pixel(kW / 2, kH / 2);
    return !Near(next, paused, 2) && PanelMismatch(shot, next, kPlaying).empty();
  })) << "Play did not go on";

  // Close ends the presentation.
  MoveTo(FScreen, ButtonCentre(TPresAction::ActClose));
  Xdotool({"click", "1"});
  const std::optional<int> status = presentation.WaitFor(5000ms);
  ASSERT_TRUE(status) << "Close did not end the presentation";
  EXPECT_EQ(*status, 0);
}

TEST_F(WindowsSaver, F2MakesAJpegPictureOnScreenTheWallpaperStretchedOnlyForStretch1ThenItsKeyUpEndsTheSaver) {
  ResetWallpaper();
  std::filesystem::remove(WallpaperPath());
  // Converted to a bitmap; the second run overwrites the first one's file.
  SetWallpaperWithF2("photo.jpg", 320, 240, 1, "2");
  SetWallpaperWithF2("photo.jpg", 256, 160, 0, "0");
}

TEST_F(WindowsSaver, F2MakesABitmapOnScreenTheWallpaperAsItIsReplacingTheWallpaperFile) {
  ResetWallpaper();
  std::filesystem::create_directories(WallpaperPath().parent_path());
  e2e::WriteText(WallpaperPath(), "an earlier wallpaper");
  Session().GiveToUser(WallpaperPath().parent_path());
  SetWallpaperWithF2("plain.bmp", 96, 64, 3, "0");
}

TEST_F(WindowsSaver, TheEndOfEachMelodyStartsTheNextOnARealTimeSoundDevice) {
  // Two melodies of 1 and 1.5 seconds, played once.
  constexpr uint64_t kFirstMs = 1000, kSecondMs = 1500, kSlackMs = 20;
  WriteTone(Home() / "one.wav", uint32_t(kFirstMs));
  WriteTone(Home() / "two.wav", uint32_t(kSecondMs));
  BuildWindowsSaver(Manifest(30, "", "Loop = 0\n") +
                    "\n[[music]]\nfile = \"one.wav\"\n\n[[music]]\nfile = \"two.wav\"\n");

  TChild server = StartSoundServer();
  const std::filesystem::path trace = Home() / "mci.txt";
  TChild saver = StartSaverWithSound({"/s"}, trace);
  const auto count = [](const std::vector<TMciEvent>& events, const std::string& what) {
    return std::count_if(events.begin(), events.end(), [&](const TMciEvent& e) { return e.What == what; });
  };
  const auto dump = [&] {
    std::ostringstream text;
    for (const TMciEvent& e : ReadMciTrace(trace)) text << e.Ms << " " << e.What << " " << e.Detail << "\n";
    return text.str();
  };
  ASSERT_TRUE(PollUntil(30s, [&] { return count(ReadMciTrace(trace), "notify") >= 2; }))
      << "the melodies did not both end:\n" << dump();
  // Without "Loop" the music ends with the second melody: no third one starts.
  EXPECT_FALSE(PollUntil(2s, [&] { return count(ReadMciTrace(trace), "MCI_OPEN") > 2; })) << dump();

  std::vector<TMciEvent> events;
  for (const TMciEvent& e : ReadMciTrace(trace))
    if (e.What == "MCI_OPEN" || e.What == "MCI_PLAY" || e.What == "MCI_CLOSE" || e.What == "length" ||
        e.What == "notify")
      events.push_back(e);
  std::vector<std::string> order;
  for (const TMciEvent& e : events) order.push_back(e.What);
  ASSERT_EQ(order, (std::vector<std::string>{"MCI_OPEN", "length", "MCI_PLAY", "notify", "MCI_CLOSE", "MCI_OPEN",
                                             "length", "MCI_PLAY", "notify", "MCI_CLOSE"}))
      << dump();
  const TMciEvent &open1 = events[0], &play1 = events[2], &end1 = events[3];
  const TMciEvent &open2 = events[5], &play2 = events[7], &end2 = events[8];
  // The device opened the first melody, then the second.
  EXPECT_EQ(events[1].Detail, std::to_string(kFirstMs)) << dump();
  EXPECT_EQ(events[6].Detail, std::to_string(kSecondMs)) << dump();
  // Both plays completed successfully, each no sooner than its melody's length: the device played
  // in real time.
  EXPECT_EQ(std::stoul(end1.Detail, nullptr, 16), 1u) << dump();
  EXPECT_EQ(std::stoul(end2.Detail, nullptr, 16), 1u) << dump();
  EXPECT_GE(end1.Ms - play1.Ms, kFirstMs - kSlackMs) << dump();
  EXPECT_GE(end2.Ms - play2.Ms, kSecondMs - kSlackMs) << dump();
  // The first melody's completion opened the second at once, about the first's length after the
  // first was opened (the sound server adds its latency).
  EXPECT_LT(open2.Ms - end1.Ms, 1000u) << dump();
  EXPECT_GE(open2.Ms - open1.Ms, kFirstMs - kSlackMs) << dump();
  EXPECT_LT(open2.Ms - open1.Ms, kFirstMs + 3000) << dump();

  Xdotool({"key", "a"});
  const std::optional<int> status = saver.WaitFor(5000ms);
  ASSERT_TRUE(status) << "the saver still runs after a key";
  EXPECT_EQ(*status, 0);
  ExpectNoItemWorkFiles();
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitFor(5000ms)) << "the sound server did not end";
}

// The melody and an enter sound play at once from two work files (names that differ in letter
// case alone are one file on Windows); the user's own playlist plays a song from a folder whose
// name, like the song's, is not ASCII.
TEST_F(WindowsSaver, MelodyAndEnterSoundPlayTwoFilesAndTheOwnPlaylistASongFromAFolderNamedWithAccents) {
  constexpr uint32_t kMelodyMs = 3000, kEnterMs = 400, kSongMs = 1200;
  WriteTone(Home() / "melody.wav", kMelodyMs);
  WriteTone(Home() / "enter.wav", kEnterMs);
  BuildWindowsSaver(std::string(R"(strings = [")") + kSaverName + R"("]
[fixed]
Seconds = 30
AllowOwnPlaylist = true
GradientStyle = 1
BackColor1 = 0x00FF00
BackColor2 = 0x00FF00

[[pictures]]
file = "blue.png"
SizeMode = 4
EnterSoundIndex = 0

[[sounds]]
file = "enter.wav"

[[music]]
file = "melody.wav"
)");
  TChild server = StartSoundServer();
  const auto lengthsPlayed = [&](const std::filesystem::path& trace) {
    std::vector<std::string> lengths;
    for (const TMciEvent& e : ReadMciTrace(trace))
      if (e.What == "length") lengths.push_back(e.Detail);
    return lengths;
  };
  const auto endRun = [&](TChild& saver, const std::filesystem::path& trace) {
    // The key goes to the show once it is on screen.
    EXPECT_TRUE(WaitForColour(kW / 2, kH / 2, kBlue, 15s)) << "no picture";
    Xdotool({"key", "a"});
    const std::optional<int> status = saver.WaitFor(5000ms);
    // What the run said besides its trace: the system's and the program's own messages.
    const auto said = [&] {
      std::ifstream in(trace);
      std::string line, text;
      while (std::getline(in, line))
        if (line.find(":trace:") == std::string::npos) text += line + "\n";
      return text;
    };
    if (!status) Shot();
    ASSERT_TRUE(status) << "the saver of " << trace.filename() << " still runs after a key\n" << said();
    EXPECT_EQ(*status, 0) << said();
  };

  const std::filesystem::path built = Home() / "built.txt";
  TChild first = StartSaverWithSound({"/s"}, built);
  EXPECT_TRUE(PollUntil(15s, [&] { return lengthsPlayed(built).size() >= 2; }));
  EXPECT_EQ(lengthsPlayed(built), (std::vector<std::string>{std::to_string(kMelodyMs), std::to_string(kEnterMs)}))
      << "the melody and the enter sound did not each play their own file";
  endRun(first, built);

  // The user's own playlist, as the configuration panel stores it: the song's full path.
  const std::string song = "Lied f\xc3\xbcr Jos\xc3\xa9 \xe2\x99\xab.wav";
  WriteTone(Home() / "song.wav", kSongMs);
  const std::string songPath = Session().PutOnDriveC(Home() / "song.wav", "Musik \xc3\xa0 \xc3\xa9" "couter", song);
  ASSERT_EQ(Session().Run({"reg", "add", kSettingsKey, "/v", "UseCustomPlaylist", "/t", "REG_DWORD", "/d", "1", "/f"}), 0);
  ASSERT_EQ(Session().Run({"reg", "add", kSettingsKey + "\\PlayList", "/v", "item0", "/d", songPath, "/f"}), 0);
  std::string stored;
  ASSERT_EQ(Session().Run({(WindowsBin() / "registry_text.exe").string(),
                           std::string("Software\\Lumivane\\") + kSaverName + "\\PlayList", "item0"},
                          &stored),
            0);
  ASSERT_EQ(stored, songPath) << "the registry does not hold the song's path";
  const std::filesystem::path own = Home() / "own.txt";
  TChild second = StartSaverWithSound({"/s"}, own);
  EXPECT_TRUE(PollUntil(15s, [&] {
    const std::vector<std::string> lengths = lengthsPlayed(own);
    return std::find(lengths.begin(), lengths.end(), std::to_string(kSongMs)) != lengths.end();
  })) << "the song of the own playlist did not play";
  endRun(second, own);
  ExpectNoItemWorkFiles();
  ASSERT_EQ(Session().Run({"reg", "delete", kSettingsKey, "/f"}), 0);
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitFor(5000ms)) << "the sound server did not end";
}

TEST(WindowsBackEnd, OwnTestsPassUnderWine) {
  const TWineSession& session = TWineSession::Get();
  if (!session.SkipReason().empty()) GTEST_SKIP() << session.SkipReason();
  std::string output;
  const std::optional<int> status =
      session.Run({(WindowsBin() / "test_windows.exe").string()}, &output, std::chrono::minutes(5));
  ASSERT_TRUE(status) << "test_windows.exe did not end\n" << output;
  EXPECT_EQ(*status, 0) << output;
}

}  // namespace
}  // namespace saver::wine
