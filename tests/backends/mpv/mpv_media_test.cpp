// The Linux media players on libmpv, on the real clock: sounds (WAV and MIDI through FluidSynth)
// complete after their length, videos are drawn into their rectangle of the main window's canvas,
// and failures carry the device's reason. Without a sound device the sound goes nowhere, in time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "backends/headless/headless_windows.h"
#include "backends/mpv/midi_stream.h"
#include "backends/mpv/mpv_media.h"
#include "backends/posix/real_time_runtime.h"
#include "runtime/message_loop.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

using Clock = std::chrono::steady_clock;


void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Put16(std::vector<uint8_t>& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// A mono 16-bit tone of the given length.
void WriteWav(const std::filesystem::path& path, int ms) {
  const uint32_t rate = 22050, samples = rate * uint32_t(ms) / 1000;
  std::vector<uint8_t> b{'R', 'I', 'F', 'F'};
  Put32(b, 36 + samples * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, rate);
  Put32(b, rate * 2);
  Put16(b, 2);
  Put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, samples * 2);
  for (uint32_t i = 0; i < samples; ++i) Put16(b, uint16_t(int16_t(8000 * std::sin(i * 0.06))));
  WriteBytes(path, b);
}

// A Standard MIDI file of one piano note held for `beats` beats at 120 beats a minute.
void WriteMidi(const std::filesystem::path& path, int beats) {
  const uint32_t ticks = 480u * uint32_t(beats);
  std::vector<uint8_t> track{0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100};
  // The note's length as a variable-length quantity.
  std::vector<uint8_t> delta;
  for (uint32_t v = ticks; ; v >>= 7) {
    delta.insert(delta.begin(), uint8_t((v & 0x7F) | (delta.empty() ? 0 : 0x80)));
    if (v < 0x80) break;
  }
  track.insert(track.end(), delta.begin(), delta.end());
  track.insert(track.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> b{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(track.size());
  b.insert(b.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  b.insert(b.end(), track.begin(), track.end());
  WriteBytes(path, b);
}

class MpvMedia : public ::testing::Test {
 protected:
  MpvMedia() : Windows(TRect{0, 0, 160, 120}), Media(Runtime.Loop, Windows) {
    ISurface& surface = Windows.MainWindow().Surface();
    surface.SetSize(160, 120);
    surface.Bitmap().Clear(0xFF0000FFu);  // the window's own picture: blue
    surface.Repaint();
  }

  // Runs the loop until the player reports, or `limitMs` passes; the status and when it came.
  std::optional<TMediaStatus> RunUntilNotified(IMediaPlayer& player, int limitMs) {
    std::optional<TMediaStatus> status;
    player.OnNotify = [&](TMediaStatus s) { status = s; };
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!status && Clock::now() < end) Loop.RunUntil(RealClock.NowMs() + 20);
    return status;
  }

  testing::TTempFolder Folder;
  TRealTimeRuntime Runtime;
  TMessageLoop& Loop = Runtime.Loop;
  IClock& RealClock = Runtime.Clock;
  THeadlessWindowServices Windows;
  TMpvMedia Media;
};

TEST_F(MpvMedia, SoundsCompleteAfterTheirLengthWithOrWithoutASoundDevice) {
  struct TCase {
    const char* Name;
    int LengthMs;
  } cases[] = {{"tone.wav", 600}, {"note.mid", 1000}};
  WriteWav(Folder.Path() / "tone.wav", 600);
  WriteMidi(Folder.Path() / "note.mid", 2);  // two beats: one second
  auto player = Media.CreatePlayer("SndPlay");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    player->Open((Folder.Path() / c.Name).string());
    EXPECT_TRUE(player->DisplayRect().IsEmpty());
    const auto start = Clock::now();
    player->Play();
    const auto status = RunUntilNotified(*player, 10000);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, TMediaStatus::Successful);
    // Played in real time: not ended at once (as a failed device would), and not far beyond.
    EXPECT_GE(ms, c.LengthMs - 150);
    EXPECT_LT(ms, c.LengthMs + 2500);
    player->Close();
  }
}

TEST_F(MpvMedia, RewindPlaysAgainAndCloseNeverNotifies) {
  WriteWav(Folder.Path() / "short.wav", 300);
  auto player = Media.CreatePlayer("SndPlay");
  player->Open((Folder.Path() / "short.wav").string());
  player->Play();
  ASSERT_EQ(RunUntilNotified(*player, 5000), TMediaStatus::Successful);
  player->Rewind();
  player->Play();
  ASSERT_EQ(RunUntilNotified(*player, 5000), TMediaStatus::Successful);
  // Closed in the middle of a play: no notification follows.
  player->Rewind();
  player->Play();
  player->Close();
  EXPECT_FALSE(RunUntilNotified(*player, 800).has_value());
}

TEST_F(MpvMedia, FilesTheDeviceCannotOpenFailWithItsReason) {
  WriteBytes(Folder.Path() / "noise.wav", std::vector<uint8_t>(3000, 0x5A));
  auto player = Media.CreatePlayer("SndPlay");
  for (const char* name : {"missing.wav", "noise.wav"}) {
    SCOPED_TRACE(name);
    try {
      player->Open((Folder.Path() / name).string());
      ADD_FAILURE() << "opened";
    } catch (const EMediaError& error) {
      EXPECT_STRNE(error.what(), "");
    }
  }
  // The player still works afterwards.
  WriteWav(Folder.Path() / "ok.wav", 200);
  player->Open((Folder.Path() / "ok.wav").string());
  player->Play();
  EXPECT_EQ(RunUntilNotified(*player, 5000), TMediaStatus::Successful);
}

TEST_F(MpvMedia, AVideoIsDrawnIntoItsRectangleAndTheCloseGivesItBack) {
  const auto clip = Folder.Path() / "red.avi";
  const std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=64x48:r=10:d=0.6 "
                              "-c:v mpeg4 -q:v 2 '" + clip.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto player = Media.CreatePlayer("MPlay");
  player->Open(clip.string());
  EXPECT_EQ(player->DisplayRect(), (TRect{0, 0, 64, 48}));
  // Stretched to a panel twice its size.
  const TRect panel{20, 10, 148, 106};
  player->SetDisplayRect(panel);
  player->SetVolume(0);
  TBitmap32& canvas = Windows.MainWindow().Surface().Canvas();
  player->Play();
  ASSERT_EQ(RunUntilNotified(*player, 10000), TMediaStatus::Successful);
  for (const TPoint p : {TPoint{21, 11}, TPoint{84, 58}, TPoint{146, 104}}) {
    const TColor32 c = canvas.Pixel(p.X, p.Y);
    EXPECT_GT((c >> 16) & 0xFF, 200u) << p.X << "," << p.Y;
    EXPECT_LT(c & 0xFF, 60u) << p.X << "," << p.Y;
  }
  for (const TPoint p : {TPoint{19, 58}, TPoint{148, 58}, TPoint{84, 9}, TPoint{84, 106}})
    EXPECT_EQ(canvas.Pixel(p.X, p.Y), 0xFF0000FFu) << p.X << "," << p.Y;
  player->Close();
  EXPECT_EQ(canvas.Pixel(84, 58), 0xFF0000FFu);
}

// A server of the test's own on the loopback interface that counts the connections made to it
// (and answers each with nothing).
class TCountingServer {
 public:
  TCountingServer() {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(FSocket, 16) != 0 || getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no loopback server");
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] {
      for (;;) {
        const int client = accept(FSocket, nullptr, nullptr);
        if (client < 0) return;
        if (FStopping) {
          close(client);
          return;
        }
        ++FConnections;
        close(client);
      }
    });
  }
  ~TCountingServer() {
    FStopping = true;
    // A last connection of our own wakes the accepting thread.
    const int wake = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(FPort);
    connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(wake);
    FThread.join();
    close(FSocket);
  }
  std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(FPort) + path; }
  int Connections() const { return FConnections; }

 private:
  int FSocket = -1;
  uint16_t FPort = 0;
  std::atomic<int> FConnections{0};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

// A package's sound file is outside content: whatever it names (a playlist's entries, an edit
// list's parts, a stream's segments) is never opened, so a saver never reaches a network host.
TEST_F(MpvMedia, AFileThatNamesOtherAddressesReachesNone) {
  TCountingServer server;
  const std::string tone = (Folder.Path() / "tone.wav").string();
  WriteWav(tone, 300);
  const std::pair<const char*, std::string> files[] = {
      {"edit-list.edl", "# mpv EDL v0\n" + server.Address("/part.wav") + "\n"},
      {"playlist.wav", "#EXTM3U\n" + server.Address("/song.wav") + "\n"},
      {"plain-list.mp3", server.Address("/song.mp3") + "\n" + tone + "\n"},
      {"stream.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + server.Address("/segment.ts") +
                          "\n#EXT-X-ENDLIST\n"},
      {"sheet.cue", "FILE \"" + server.Address("/disc.wav") + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    const int before = server.Connections();
    auto player = Media.CreatePlayer("SndPlay");
    std::ofstream(Folder.Path() / name, std::ios::binary) << text;
    try {
      player->Open((Folder.Path() / name).string());
      player->Play();
      RunUntilNotified(*player, 1500);
    } catch (const EMediaError&) {
      // Refused at the open: nothing was fetched for it either.
    }
    player->Close();
    EXPECT_EQ(server.Connections(), before) << "the file reached the network";
  }
}

// mpv 0.38 put an index before "loadfile"'s options; both versions get the options where they
// read them.
TEST(MpvLoadfile, OptionsGoWhereTheLoadedLibraryReadsThem) {
  const auto words = [](const std::vector<const char*>& argv) {
    std::vector<std::string> out;
    for (const char* a : argv) out.push_back(a ? a : "(end)");
    return out;
  };
  EXPECT_EQ(words(LoadfileArguments("a.mid", "demuxer=rawaudio", 0x00020001)),
            (std::vector<std::string>{"loadfile", "a.mid", "replace", "demuxer=rawaudio", "(end)"}));
  EXPECT_EQ(words(LoadfileArguments("a.mid", "demuxer=rawaudio", 0x00020003)),
            (std::vector<std::string>{"loadfile", "a.mid", "replace", "-1", "demuxer=rawaudio", "(end)"}));
  EXPECT_EQ(words(LoadfileArguments("a.wav", nullptr, 0x00020005)),
            (std::vector<std::string>{"loadfile", "a.wav", "replace", "(end)"}));
}

TEST(MidiRenderer, RendersTheMelodyOnceWithADecayAndSeeksBackToTheSameSamples) {
  testing::TTempFolder folder;
  WriteMidi(folder.Path() / "note.mid", 1);  // half a second
  const std::string font = GeneralMidiSoundFont();
  ASSERT_FALSE(font.empty());
  TMidiRenderer renderer((folder.Path() / "note.mid").string(), font);
  std::vector<uint8_t> all, chunk(4096);
  while (size_t n = renderer.Read(chunk.data(), chunk.size())) all.insert(all.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
  const double seconds = double(all.size()) / (kMidiSampleRate * kMidiBytesPerFrame);
  EXPECT_GE(seconds, 0.5);
  EXPECT_LE(seconds, 1.2);
  EXPECT_NE(std::count(all.begin(), all.end(), 0), std::ptrdiff_t(all.size())) << "silence";
  renderer.Seek(8000);
  std::vector<uint8_t> again(4000);
  ASSERT_EQ(renderer.Read(again.data(), again.size()), again.size());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin() + 8000));
  EXPECT_THROW(TMidiRenderer((folder.Path() / "missing.mid").string(), font), std::runtime_error);
  EXPECT_THROW(TMidiRenderer((folder.Path() / "note.mid").string(), ""), std::runtime_error);
}

}  // namespace
}  // namespace saver
