// The Windows saver as a Windows user meets it, under Wine on a private Xvfb: a saver built by
// the Linux saverkit from the Windows player, started with the screen-saver command line, driven
// with xdotool and checked by xwd screenshots; the same package on the Linux player gives the
// reference pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "pictures/png_file.h"
#include "wine_support.h"

namespace saver::wine {
namespace {

using namespace std::chrono_literals;
using e2e::Near;
using e2e::PollUntil;

constexpr int32_t kW = TWineSession::kScreenW, kH = TWineSession::kScreenH;
constexpr uint32_t kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
constexpr char kSaverName[] = "Wine Saver";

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

class WindowsSaver : public ::testing::Test {
 protected:
  void SetUp() override {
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

  TChild StartSaver(const std::vector<std::string>& args) {
    std::vector<std::string> argv{WindowsSaverFile().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Session().Start(argv);
  }

  TBitmap32 Shot() { return FScreen.Shot(); }
  bool WaitForColour(int32_t x, int32_t y, uint32_t colour, std::chrono::milliseconds timeout) {
    return FScreen.WaitForColour(x, y, colour, timeout);
  }
  void Xdotool(const std::vector<std::string>& args) { FScreen.Xdotool(args); }

  void ExpectNoItemWorkFiles() {
    const std::filesystem::path temp = Session().TempFolder();
    ASSERT_FALSE(temp.empty()) << "the prefix has no temporary folder";
    EXPECT_EQ(e2e::FilesStartingWith(temp, {"SSIMG", "SSSnd", "SSSND"}), std::vector<std::string>{});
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

  e2e::TTempFolder FHome;
  e2e::TScreenWatcher FScreen{Session().X(), std::filesystem::path(SAVER_BINARY_DIR) / "tests" / "wine" / "failed"};
};

TEST_F(WindowsSaver, ShowsTheFirstPictureAsOnLinuxThenTheSecondAndEndsOnAMouseMove) {
  const std::string manifest = Manifest(3);
  const TBitmap32 reference = LinuxFirstPicture(manifest);
  BuildWindowsSaver(manifest);
  TChild saver = StartSaver({"/s"});

  // The first picture at once, fitted over the background: every pixel as the Linux player shows
  // it (both fit and scale with the same code; PNG decoders agree exactly).
  ASSERT_TRUE(PollUntil(15s, [&] {
    TBitmap32 shot = Shot();
    return Near(shot.Pixel(kW / 2, 10), kGreen) && Near(shot.Pixel(kW / 2, kH / 2), reference.Pixel(kW / 2, kH / 2));
  })) << "no first picture";
  const TBitmap32 first = Shot();
  ASSERT_EQ(first.Width(), reference.Width());
  ASSERT_EQ(first.Height(), reference.Height());
  int64_t differing = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      if (!Near(first.Pixel(x, y), reference.Pixel(x, y), 2)) ++differing;
  EXPECT_EQ(differing, 0) << "pixels that differ from the Linux player's";

  // After the display time and a transition the second picture stands alone on the background.
  const auto secondShown = [&](const TBitmap32& shot) {
    return Near(shot.Pixel(512, 384), kBlue) && Near(shot.Pixel(512, 100), kGreen) &&
           Near(shot.Pixel(464, 336), kBlue) && Near(shot.Pixel(559, 431), kBlue) &&
           Near(shot.Pixel(459, 384), kGreen) && Near(shot.Pixel(512, 437), kGreen);
  };
  ASSERT_TRUE(PollUntil(15s, [&] { return secondShown(Shot()); })) << "no second picture";

  // 5 pixels is not a move, 6 are; the saver then ends with status 0.
  Xdotool({"mousemove_relative", "--", "5", "5"});
  EXPECT_FALSE(saver.WaitFor(1000ms)) << "a move of 5 pixels ended the saver";
  Xdotool({"mousemove_relative", "--", "1", "0"});
  const std::optional<int> status = saver.WaitFor(5000ms);
  ASSERT_TRUE(status) << "the saver still runs after the mouse moved";
  EXPECT_EQ(*status, 0);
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

TEST_F(WindowsSaver, PreviewIsAChildOfTheHostWindowFollowsItsSizeAndEndsWithIt) {
  e2e::WriteBitmapFile(Home() / "preview.bmp", 64, 48, kYellow);
  BuildWindowsSaver(Manifest(3, "preview = \"preview.bmp\"\n"));
  // The host window takes its commands through files in a control folder.
  const std::filesystem::path control = Home() / "host";
  std::filesystem::create_directories(control);
  TChild host = Session().Start({(WindowsBin() / "host_window.exe").string(), "200", "150", control.string()});
  std::string handle;
  ASSERT_TRUE(PollUntil(20s, [&] {
    std::ifstream in(control / "handle");
    return bool(in >> handle);
  })) << "the host window did not start";

  TChild saver = StartSaver({"/p", handle});
  // The preview is a child window of the host, filling its client area and following it. (Wine 8
  // does not show a child window that belongs to another process, so what it draws cannot be
  // seen on screen here; the same code draws the main window, whose pixels the first test checks.)
  const auto childIs = [&](const std::string& expected) {
    return PollUntil(15s, [&] {
      std::string children;
      Session().Run({(WindowsBin() / "window_children.exe").string(), handle}, &children);
      return children.find(expected) != std::string::npos;
    });
  };
  ASSERT_TRUE(childIs("LumivaneSaverForm 200 150")) << "the preview is not a child of the host window";
  EXPECT_TRUE(saver.Running());

  e2e::WriteText(control / "resize", "300 220\n");
  EXPECT_TRUE(childIs("LumivaneSaverForm 300 220")) << "the preview did not follow the host's size";

  e2e::WriteText(control / "close", "");
  const std::optional<int> status = saver.WaitFor(5000ms);
  ASSERT_TRUE(status) << "the preview outlived its host window";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(host.WaitFor(5000ms)) << "the host window did not end";
}

TEST_F(WindowsSaver, ADamagedSaverShowsThePackageMessageAndEnds) {
  BuildWindowsSaver(Manifest(3));
  std::filesystem::resize_file(WindowsSaverFile(), std::filesystem::file_size(WindowsSaverFile()) - 10);
  TChild saver = StartSaver({"/s"});
  std::string text;
  ASSERT_EQ(Session().Run({(WindowsBin() / "message_box_text.exe").string(), "Screen Saver"}, &text), 0)
      << "no message box";
  EXPECT_EQ(text,
            "The screen saver can not run because of one of the following reasons:\r\n\r\n"
            "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error");
  const std::optional<int> status = saver.WaitFor(5000ms);
  ASSERT_TRUE(status) << "the saver still runs after its message was answered";
  EXPECT_EQ(*status, 1);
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
  const std::filesystem::path show = Home() / "show.EXE";
  std::filesystem::copy_file(WindowsSaverFile(), show);
  // Whatever the command line says, the show runs full screen.
  TChild presentation = Session().Start({show.string(), "/c"});
  ASSERT_TRUE(WaitForColour(kW / 2, 10, kGreen, 15s)) << "no presentation on screen";
  Xdotool({"mousemove_relative", "--", "40", "40"});
  Xdotool({"key", "a"});
  EXPECT_FALSE(presentation.WaitFor(1000ms)) << "a presentation ended by a mouse move or a key other than Escape";
  Xdotool({"key", "Escape"});
  const std::optional<int> status = presentation.WaitFor(5000ms);
  ASSERT_TRUE(status) << "Escape did not end the presentation";
  EXPECT_EQ(*status, 0);
}

TEST_F(WindowsSaver, TheEndOfEachMelodyStartsTheNextOnARealTimeSoundDevice) {
  // Two melodies of 1 and 1.5 seconds, played once.
  constexpr uint64_t kFirstMs = 1000, kSecondMs = 1500, kSlackMs = 20;
  WriteTone(Home() / "one.wav", uint32_t(kFirstMs));
  WriteTone(Home() / "two.wav", uint32_t(kSecondMs));
  BuildWindowsSaver(Manifest(30, "", "Loop = 0\n") +
                    "\n[[music]]\nfile = \"one.wav\"\n\n[[music]]\nfile = \"two.wav\"\n");

  // A sound server of this test's own whose null sink plays in real time to nothing.
  const std::filesystem::path pulse = Home() / "pulse";
  std::filesystem::create_directories(pulse / "home");
  std::filesystem::create_directories(pulse / "run");
  std::filesystem::permissions(pulse / "run", std::filesystem::perms::owner_all);
  const std::filesystem::path socket = pulse / "native";
  TChild server({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-null-sink",
                 "--load=module-native-protocol-unix socket=" + socket.string() + " auth-anonymous=1"},
                {{"HOME", (pulse / "home").string()}, {"XDG_RUNTIME_DIR", (pulse / "run").string()}}, true);
  ASSERT_TRUE(PollUntil(10s, [&] { return std::filesystem::exists(socket); })) << "the sound server did not start";

  // Wine's sound driver for that server (the session turns the sound drivers off), and the
  // trace of the media devices.
  const std::filesystem::path trace = Home() / "mci.txt";
  TChild saver = Session().Start({WindowsSaverFile().string(), "/s"}, trace,
                                 {{"WINEDLLOVERRIDES", "mscoree,mshtml=;winealsa.drv=d"},
                                  {"PULSE_SERVER", "unix:" + socket.string()},
                                  {"WINEDEBUG", "-all,+timestamp,+mci,+mciwave"}});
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

TEST(WindowsBackEnd, OwnTestsPassUnderWine) {
  std::string output;
  const std::optional<int> status =
      TWineSession::Get().Run({(WindowsBin() / "test_windows.exe").string()}, &output, std::chrono::minutes(5));
  ASSERT_TRUE(status) << "test_windows.exe did not end\n" << output;
  EXPECT_EQ(*status, 0) << output;
}

}  // namespace
}  // namespace saver::wine
