// The media players of the Windows back end on the system's media control interface: sounds and
// videos written here byte by byte, opened, played to their completion notification through the
// thread's message queue, closed; a video shown in its panel over the main window.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "backends/win32/mci_media.h"
#include "backends/win32/win32_events.h"
#include "backends/win32/win32_windows.h"
#include "runtime/message_loop.h"
#include "runtime/steady_clock.h"
#include "support/temp_folder.h"
#include "text/file_names.h"

namespace saver {
namespace {

using TBytes = std::vector<uint8_t>;

void Put16(TBytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(TBytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(TBytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}
void Patch32(TBytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 16-bit mono PCM WAV file of a 440 Hz tone.
TBytes Wav(uint32_t ms) {
  constexpr uint32_t kRate = 22050;
  const uint32_t samples = kRate * ms / 1000;
  TBytes b;
  PutId(b, "RIFF");
  Put32(b, 36 + samples * 2);
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutId(b, "data");
  Put32(b, samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    Put16(b, uint16_t(int16_t(8000 * std::sin(2 * 3.14159265358979 * 440 * i / kRate))));
  return b;
}

// An uncompressed AVI file of `frames` grey 24-bit frames of w x h pixels, 10 a second, with
// its index.
TBytes Avi(int32_t w, int32_t h, uint32_t frames) {
  const uint32_t stride = uint32_t(w * 3 + 3) & ~3u, frameSize = stride * uint32_t(h);
  TBytes b;
  PutId(b, "RIFF");
  Put32(b, 0);  // patched at the end
  PutId(b, "AVI ");
  PutId(b, "LIST");
  const size_t hdrlSize = b.size();
  Put32(b, 0);
  PutId(b, "hdrl");
  PutId(b, "avih");
  Put32(b, 56);
  Put32(b, 100000);  // microseconds a frame
  Put32(b, frameSize * 10);
  Put32(b, 0);
  Put32(b, 0x10);  // has an index
  Put32(b, frames);
  Put32(b, 0);
  Put32(b, 1);  // streams
  Put32(b, frameSize);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  PutId(b, "LIST");
  Put32(b, 4 + 8 + 56 + 8 + 40);
  PutId(b, "strl");
  PutId(b, "strh");
  Put32(b, 56);
  PutId(b, "vids");
  PutId(b, "DIB ");
  Put32(b, 0);  // flags
  Put32(b, 0);  // priority, language
  Put32(b, 0);  // initial frames
  Put32(b, 1);  // scale
  Put32(b, 10);  // rate
  Put32(b, 0);  // start
  Put32(b, frames);
  Put32(b, frameSize);
  Put32(b, 0xFFFFFFFFu);  // quality
  Put32(b, 0);  // sample size
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, uint32_t(w));
  Put16(b, uint32_t(h));
  PutId(b, "strf");
  Put32(b, 40);
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);  // BI_RGB
  Put32(b, frameSize);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  Patch32(b, hdrlSize, uint32_t(b.size() - hdrlSize - 4));
  PutId(b, "LIST");
  const size_t moviSize = b.size();
  Put32(b, 0);
  const size_t movi = b.size();
  PutId(b, "movi");
  std::vector<uint32_t> offsets;
  for (uint32_t f = 0; f < frames; ++f) {
    offsets.push_back(uint32_t(b.size() - movi));
    PutId(b, "00db");
    Put32(b, frameSize);
    b.insert(b.end(), frameSize, uint8_t(0x80));
  }
  Patch32(b, moviSize, uint32_t(b.size() - moviSize - 4));
  PutId(b, "idx1");
  Put32(b, frames * 16);
  for (uint32_t offset : offsets) {
    PutId(b, "00db");
    Put32(b, 0x10);  // key frame
    Put32(b, offset);
    Put32(b, frameSize);
  }
  Patch32(b, 4, uint32_t(b.size() - 8));
  return b;
}

class MciMedia : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const TBytes& bytes) const {
    const std::filesystem::path path = FFolder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return Utf8FromPath(path);
  }

  // Runs the loop, as the program does, until `done` or `timeoutMs` have passed.
  template <typename TDone>
  void Pump(uint64_t timeoutMs, TDone done) {
    const uint64_t end = FClock.NowMs() + timeoutMs;
    while (!done() && FClock.NowMs() < end) FLoop.RunUntil(std::min(end, FClock.NowMs() + 20));
  }

  std::unique_ptr<IMediaPlayer> Player(std::vector<TMediaStatus>& seen) {
    std::unique_ptr<IMediaPlayer> player = FMedia.CreatePlayer("SndPlay");
    player->OnNotify = [&seen](TMediaStatus status) { seen.push_back(status); };
    return player;
  }

  testing::TTempFolder FFolder{"saver-mci-"};
  TSteadyClock FClock;
  TWin32Events FEvents{FClock};
  TMessageLoop FLoop{FClock, FEvents};
  TWin32WindowServices FWindows{FEvents};
  TMciMedia FMedia{FWindows, FLoop};
};

TEST_F(MciMedia, AFileTheDeviceCannotOpenThrowsTheDevicesText) {
  std::vector<TMediaStatus> seen;
  auto player = Player(seen);
  for (const std::string& file : {Utf8FromPath(FFolder / "missing.wav"), Write("noise.qqq", TBytes(64, 0x55))}) {
    SCOPED_TRACE(file);
    try {
      player->Open(file);
      ADD_FAILURE() << "opened";
    } catch (const EMediaError& error) {
      EXPECT_STRNE(error.what(), "");
    }
  }
  // Nothing is open: the other operations do nothing, and nothing is reported.
  player->Play();
  player->Rewind();
  player->SetVolume(0);
  EXPECT_TRUE(player->DisplayRect().IsEmpty());
  player->Close();
  Pump(300, [] { return false; });
  EXPECT_TRUE(seen.empty());
}

TEST_F(MciMedia, APlayEndsWithOneNotificationThroughTheLoopAndCloseAddsNone) {
  std::vector<TMediaStatus> seen;
  auto player = Player(seen);
  const std::string sound = Write("tone.wav", Wav(300));
  ASSERT_NO_THROW(player->Open(sound));
  EXPECT_TRUE(player->DisplayRect().IsEmpty()) << "a sound has no picture";
  player->Play();
  EXPECT_TRUE(seen.empty()) << "notified from inside the play";
  Pump(10000, [&] { return !seen.empty(); });
  ASSERT_EQ(seen.size(), 1u) << "no completion notification";
  // Without an audio device every play fails at once; with one it plays to its end.
  EXPECT_TRUE(seen[0] == TMediaStatus::Successful || seen[0] == TMediaStatus::Failure) << int(seen[0]);
  Pump(500, [] { return false; });
  EXPECT_EQ(seen.size(), 1u) << "more than one notification of one play";
  player->Close();
  Pump(500, [] { return false; });
  EXPECT_EQ(seen.size(), 1u) << "the close notified";

  // The same player opens again, from the start.
  ASSERT_NO_THROW(player->Open(sound));
  player->Rewind();
  player->Play();
  Pump(10000, [&] { return seen.size() > 1; });
  ASSERT_EQ(seen.size(), 2u);
  player->Close();
}

TEST_F(MciMedia, ClosingAPlayingDeviceNeverNotifies) {
  std::vector<TMediaStatus> seen;
  auto player = Player(seen);
  ASSERT_NO_THROW(player->Open(Write("long.wav", Wav(3000))));
  player->Play();
  player->Close();
  Pump(1000, [] { return false; });
  EXPECT_TRUE(seen.empty()) << int(seen.front());
  // The player is gone before a late notification could reach it.
  ASSERT_NO_THROW(player->Open(Utf8FromPath(FFolder / "long.wav")));
  player->Play();
  player.reset();
  Pump(500, [] { return false; });
  EXPECT_TRUE(seen.empty());
}

// The colour GDI shows at a place of a window.
COLORREF PixelOf(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return colour;
}

TEST_F(MciMedia, AVideoPlaysInADisabledPanelOfTheMainWindowThatInputPassesAndCloseRemoves) {
  // The main window shows a green picture.
  IMainWindow& main = FWindows.MainWindow();
  main.ShapeFullScreen(true, true, false);
  ISurface& surface = main.Surface();
  const TRect screen = FWindows.ScreenRect();
  surface.SetSize(screen.Width(), screen.Height());
  surface.Bitmap().Clear(0xFF00FF00u);
  surface.Canvas().Clear(0xFF00FF00u);
  main.Show();
  HWND mainHwnd = FWindows.Main().Window().Handle();
  ASSERT_TRUE(mainHwnd);

  std::vector<TMediaStatus> seen;
  std::unique_ptr<IMediaPlayer> player = FMedia.CreatePlayer("MPlay");
  player->OnNotify = [&seen](TMediaStatus status) { seen.push_back(status); };
  ASSERT_NO_THROW(player->Open(Write("grey.avi", Avi(64, 48, 5))));
  const TRect natural = player->DisplayRect();
  EXPECT_EQ(natural.Left, 0);
  EXPECT_EQ(natural.Top, 0);
  EXPECT_EQ(natural.Width(), 64);
  EXPECT_EQ(natural.Height(), 48);
  EXPECT_EQ(GetWindow(mainHwnd, GW_CHILD), nullptr) << "a panel before the video has a place";

  // Stretched to twice its size and more.
  const TRect place{100, 80, 229, 177};
  player->SetDisplayRect(place);
  HWND panel = GetWindow(mainHwnd, GW_CHILD);
  ASSERT_TRUE(panel) << "no panel in the main window";
  // Placed, but shown only once the video plays: a video that fails to play never covers the show.
  EXPECT_FALSE(IsWindowVisible(panel)) << "the panel shows before the play";
  EXPECT_FALSE(IsWindowEnabled(panel));
  RECT r{};
  GetWindowRect(panel, &r);
  MapWindowPoints(nullptr, mainHwnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, place.Left);
  EXPECT_EQ(r.top, place.Top);
  EXPECT_EQ(r.right, place.Right);
  EXPECT_EQ(r.bottom, place.Bottom);
  EXPECT_TRUE(FWindows.IsOwnWindow(panel));

  // Half a second of grey frames, muted as the slideshow mutes videos, drawn in the panel over
  // the window's picture; the play ends with one notification.
  player->SetVolume(0);
  player->Play();
  EXPECT_TRUE(IsWindowVisible(panel)) << "the panel is hidden while the video plays";
  Pump(10000, [&] { return !seen.empty(); });
  ASSERT_EQ(seen.size(), 1u) << "no completion notification of the video";
  EXPECT_EQ(seen[0], TMediaStatus::Successful);
  EXPECT_EQ(PixelOf(panel, place.Width() - 2, place.Height() - 2), RGB(0x80, 0x80, 0x80));
  // The panel repaints the device's last frame.
  InvalidateRect(panel, nullptr, TRUE);
  UpdateWindow(panel);
  EXPECT_EQ(PixelOf(panel, place.Width() / 2, place.Height() / 2), RGB(0x80, 0x80, 0x80)) << "not repainted";
  EXPECT_EQ(PixelOf(mainHwnd, place.Left - 1, place.Top - 1), RGB(0, 0xFF, 0))
      << "the video covers more than its place";

  // A mouse move over the panel reaches the application's input like one over the window.
  std::vector<TInputMessage> input;
  FLoop.SetHook([&input](const TInputMessage& msg) { input.push_back(msg); });
  POINT centre{(place.Left + place.Right) / 2, (place.Top + place.Bottom) / 2};
  ClientToScreen(mainHwnd, &centre);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = LONG(centre.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
  move.mi.dy = LONG(centre.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ASSERT_EQ(SendInput(1, &move, sizeof move), 1u);
  const auto moved = [&] {
    for (const TInputMessage& msg : input)
      if (msg.Msg == WM_MOUSEMOVE && std::abs(msg.Pos.X - centre.x) <= 1 && std::abs(msg.Pos.Y - centre.y) <= 1)
        return true;
    return false;
  };
  Pump(3000, moved);
  EXPECT_TRUE(moved()) << "no mouse move over the panel reached the hook";
  FLoop.ClearHook();

  // The close takes the panel away; the window's picture shows there again.
  player->Close();
  EXPECT_EQ(GetWindow(mainHwnd, GW_CHILD), nullptr) << "the panel outlived the close";
  EXPECT_FALSE(FWindows.IsOwnWindow(panel));
  Pump(300, [] { return false; });
  EXPECT_EQ(PixelOf(mainHwnd, (place.Left + place.Right) / 2, (place.Top + place.Bottom) / 2), RGB(0, 0xFF, 0));
  EXPECT_EQ(seen.size(), 1u) << "the close notified";
}

}  // namespace
}  // namespace saver
