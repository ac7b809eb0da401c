// The desktop back end on its own: input translated into the system's message vocabulary, the
// screen locker's command line, and, on a private Xvfb, the event source, the windows, the preview
// host and the desktop capture.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "backends/linux/linux_platform.h"
#include "e2e_support.h"
#include "runtime/thread.h"
#include "runtime/timer.h"
#include "support/watchdog.h"

namespace saver {
namespace {

using namespace std::chrono_literals;
using e2e::Near;
using e2e::PollUntil;

// ---- translation ----

struct TKeyCase {
  // Both codes go into the translation because neither is enough alone: a letter is named by its
  // keycode, which follows the layout, while the scancode names the physical key.
  SDL_Keycode Key;
  SDL_Scancode Scancode;
  uint32_t Expected;
};

// Covers the places where the two numberings run differently. SDL numbers F13 to F24 apart from F1
// to F12, while virtual keys run on without a gap: 112 + 11 = 123 for F12 and 112 + 23 = 135 for
// F24. Left Shift and right Alt fold into the sideless codes 16 and 18, and keypad digits count
// from 96, so KP_5 is 96 + 5 = 101.
TEST(VirtualKeys, FollowTheSystemsCodes) {
  const TKeyCase cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 'A'},         {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_a, SDL_SCANCODE_Q, 'A'},  // letters by their meaning in the layout (AZERTY's A)
      {SDLK_0, SDL_SCANCODE_0, '0'},         {SDLK_9, SDL_SCANCODE_9, '9'},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
      {SDLK_F1, SDL_SCANCODE_F1, VK_F1},     {SDLK_F2, SDL_SCANCODE_F2, VK_F2},
      {SDLK_F12, SDL_SCANCODE_F12, 123},     {SDLK_F24, SDL_SCANCODE_F24, 135},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT}, {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16}, {SDLK_RALT, SDL_SCANCODE_RALT, 18},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},    {SDLK_KP_5, SDL_SCANCODE_KP_5, 101},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186},
      {SDLK_MUTE, SDL_SCANCODE_MUTE, 0xFF},  // no code: still a key message
  };
  for (const TKeyCase& c : cases)
    EXPECT_EQ(VirtualKeyOf(c.Key, c.Scancode), c.Expected) << SDL_GetScancodeName(c.Scancode);
}

// Fields not set here stay zero, so a row's result depends only on the type, the two key codes and
// the modifier state given.
SDL_Event KeyEvent(uint32_t type, SDL_Keycode key, SDL_Scancode scancode, uint16_t mod) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

// The event's own position stays zero, so the position expected in the message can only come from
// the point handed to the translation.
SDL_Event ButtonEvent(uint32_t type, uint8_t button) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  return event;
}

struct TInputCase {
  const char* Name;
  SDL_Event Event;
  // When false, Msg and WParam are placeholders: the test stops at the verdict and doesn't compare
  // them.
  bool IsInput;
  uint32_t Msg;
  uint32_t WParam;
};

TEST(InputTranslation, GivesTheMessagesTheSystemWouldPost) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 3;  // window coordinates: not what the message carries
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The system-key rows differ in their cause: F4 becomes one through the Alt modifier, the
  // released Alt although its modifier is already gone, and F10 with no modifier at all. Function
  // keys count from 112, so F4 is 115 and F10 is 121.
  const TInputCase cases[] = {
      {"motion", motion, true, WM_MOUSEMOVE, 0},
      {"left down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), true, WM_LBUTTONDOWN, 0},
      {"left up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), true, WM_LBUTTONUP, 0},
      {"right down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), true, WM_RBUTTONDOWN, 0},
      {"middle down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), true, WM_MBUTTONDOWN, 0},
      {"x1 down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), true, kWmXButtonDown, 0},
      {"key down", KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE), true, WM_KEYDOWN, VK_ESCAPE},
      {"key up", KeyEvent(SDL_KEYUP, SDLK_F2, SDL_SCANCODE_F2, KMOD_NONE), true, WM_KEYUP, VK_F2},
      {"shifted key", KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), true, WM_KEYDOWN, 'A'},
      {"alt+key", KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), true, WM_SYSKEYDOWN, 115},
      {"alt released", KeyEvent(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE), true, WM_SYSKEYUP, 18},
      {"F10", KeyEvent(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE), true, WM_SYSKEYDOWN, 121},
      {"focus change", focus, false, 0, 0},
      {"text", text, false, 0, 0},
  };
  for (const TInputCase& c : cases) {
    // A fresh message for each row, so that no field left by an earlier row can satisfy a later
    // one.
    TInputMessage msg;
    // A wrong verdict ends the test, since the message fields would mean nothing after it.
    ASSERT_EQ(TranslateInput(c.Event, TPoint{40, 50}, msg), c.IsInput) << c.Name;
    if (!c.IsInput) continue;
    EXPECT_EQ(msg.Msg, c.Msg) << c.Name;
    EXPECT_EQ(msg.WParam, c.WParam) << c.Name;
    EXPECT_EQ(msg.Pos, (TPoint{40, 50})) << c.Name;
  }
}

// ---- the screen locker's command line ----

struct THostCase {
  std::vector<std::string> Args;
  // Null stands for a variable that isn't set, which differs from one set to unusable text.
  const char* Environment;
  THostKind Kind;
  // Compared only when Kind is Window; the zero in the other rows is a filler.
  uint64_t Window;
  bool Error;
};

TEST(HostRequest, RecognisesHowALockerStartsUs) {
  // The rows fix an order of precedence. A bad id given as an argument is an error and leaves no
  // host, but a bad id in the environment is passed over silently: "-root" with "garbage" is still
  // Root. A good one turns "-root" into Window, and is enough by itself when there are no
  // arguments.
  const THostCase cases[] = {
      {{"/s"}, nullptr, THostKind::None, 0, false},
      {{}, nullptr, THostKind::None, 0, false},
      {{"-window-id", "0x1a00005"}, nullptr, THostKind::Window, 0x1a00005, false},
      {{"--window-id", "4194311"}, nullptr, THostKind::Window, 4194311, false},
      {{"-window-id=0X2C"}, nullptr, THostKind::Window, 0x2c, false},
      {{"-window-id"}, nullptr, THostKind::None, 0, true},
      {{"-window-id", "pane"}, nullptr, THostKind::None, 0, true},
      {{"-root"}, nullptr, THostKind::Root, 0, false},
      {{"-root"}, "0x600001", THostKind::Window, 0x600001, false},
      {{"-root"}, "garbage", THostKind::Root, 0, false},
      {{}, "0x600001", THostKind::Window, 0x600001, false},
      // An explicit screen-saver command line is not a locker's, whatever the environment says.
      {{"/c"}, "0x600001", THostKind::None, 0, false},
  };
  for (const THostCase& c : cases) {
    const THostRequest request = ParseHostRequest(c.Args, c.Environment);
    // The command line may be empty, and then there is no first argument to name the row by.
    std::string what = c.Args.empty() ? "(none)" : c.Args[0];
    EXPECT_EQ(request.Kind, c.Kind) << what;
    EXPECT_EQ(!request.Error.empty(), c.Error) << what;
    if (c.Kind == THostKind::Window) {
      EXPECT_EQ(request.Window, c.Window) << what;
    }
  }
}

TEST(HostRequest, WindowIdsAreDecimalOrHexAndNeverZero) {
  uint64_t id = 0;
  EXPECT_TRUE(ParseWindowId("1234", id));
  EXPECT_EQ(id, 1234u);
  EXPECT_TRUE(ParseWindowId("0xff", id));
  EXPECT_EQ(id, 255u);
  // The refused forms are empty text, zero in either base, a prefix without digits, trailing
  // letters, a sign, and a number too large for 64 bits, which must not wrap round to some other
  // window's id.
  for (const char* bad : {"", "0", "0x", "0x0", "12ab", "-5", "0xfffffffffffffffff"})
    EXPECT_FALSE(ParseWindowId(bad, id)) << bad;
}

// ---- exit banner glyph ----

TEST(ExitBannerGlyph, SitsEightPixelsFromTheTopRightCornerAndStaysInside) {
  // Worked for a width of 120: the right edge is 120 - 8 = 112 and the left 112 - 21 = 91; the top
  // is 8 and the bottom 8 + 21 = 29.
  EXPECT_EQ(CloseGlyphRect(120), (TRect{91, 8, 112, 29}));
  TBitmap32 banner(120, 80);
  banner.Clear(0xFF123456u);
  const TRect glyph = CloseGlyphRect(120);
  DrawCloseGlyph(banner, glyph);
  int changedOutside = 0, changedInside = 0;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      // Right and Bottom are exclusive, so the rectangle holds exactly 21 by 21 pixels.
      const bool inside = x >= glyph.Left && x < glyph.Right && y >= glyph.Top && y < glyph.Bottom;
      if (banner.Pixel(x, y) != 0xFF123456u) ++(inside ? changedInside : changedOutside);
    }
  EXPECT_EQ(changedOutside, 0);
  // All 441 pixels must differ from the fill: the glyph brings its own opaque face and doesn't let
  // the banner show between the strokes of the cross.
  EXPECT_EQ(changedInside, 21 * 21);
  // The cross runs through the centre, in another colour than the face around it.
  EXPECT_NE(banner.Pixel(glyph.Left + 10, glyph.Top + 10), banner.Pixel(glyph.Left + 10, glyph.Top + 3));
}

// ---- on a private X server ----

class DesktopBackend : public ::testing::Test {
 protected:
  // DISPLAY must name the private server before Open connects. Open reads Host as it stands now,
  // so a derived fixture has to fill it in before calling this. A failed assertion here keeps the
  // test body from running with a null P.
  void SetUp() override {
    setenv("DISPLAY", X.Display().c_str(), 1);
    std::string error;
    P = TLinuxPlatform::Open(Host, error);
    ASSERT_TRUE(P) << error;
  }
  // Closes the platform while the X server, and in the derived fixture the host window, still
  // exist; those members are destroyed only after TearDown.
  void TearDown() override { P.reset(); }

  TBitmap32 Shot(std::optional<uint64_t> window = std::nullopt) { return e2e::Screenshot(X, window); }
  // Lets the loop take what the server sent for a moment (ProcessMessages does not wait for the
  // event source).
  void Pump() { P->Loop.RunUntil(P->Clock.NowMs() + 20); }

  // Declared first and so destroyed last: the server outlives whatever is connected to it.
  e2e::TXvfb X{320, 240};
  THostRequest Host;
  std::unique_ptr<TLinuxPlatform> P;
};

// Hands a counter increment to the loop's thread again and again, then ends the loop, so that Run
// in the test returns once the work is through.
class TCountingWorker : public TThread {
 public:
  TCountingWorker(TMessageLoop& loop, int handOffs) : TThread(loop), FHandOffs(handOffs) {}
  std::atomic<int> Done{0};

 protected:
  void Execute() override {
    for (int i = 0; i < FHandOffs; ++i) Synchronize([this] { ++Done; });
    // Comes after the last hand-off; nothing else in the test ends the loop.
    Loop().Terminate();
  }

 private:
  int FHandOffs;
};

TEST_F(DesktopBackend, HandOffsWakeTheLoopWithoutWaitingForATimer) {
  // The only timer is a minute away: each hand-off must wake the loop by itself.
  TTimer far(P->Loop, 60000);
  far.OnTimer = [] {};
  far.SetEnabled(true);
  TCountingWorker worker(P->Loop, 500);
  // A lost wake-up would leave the loop asleep until the distant timer, so the wait is bounded.
  testing::TWatchdog watchdog(30s, "hand-offs on the desktop loop");
  worker.Start();
  P->Loop.Run();
  EXPECT_EQ(worker.Done.load(), 500);
}

TEST_F(DesktopBackend, AQuitSignalReachesTheRunOnTheMainThread) {
  // A default id belongs to no thread, so the final comparison also fails if the callback never
  // ran.
  std::thread::id calledOn;
  P->OnHostClose = [&] {
    calledOn = std::this_thread::get_id();
    // Posted instead of called directly, so the loop is ended by a message of its own and not from
    // within the callback.
    P->Loop.Post([&] { P->Loop.Terminate(); });
  };
  // Sent from another thread while the loop sleeps without a deadline.
  std::thread sender([] {
    // Gives the main thread time to enter Run and fall asleep, so that the signal has to wake it.
    std::this_thread::sleep_for(200ms);
    // A signal sent to the process may be delivered on any thread that doesn't block it, which is
    // why the test checks where the callback ran.
    kill(getpid(), SIGTERM);
  });
  testing::TWatchdog watchdog(30s, "quit signal");
  P->Loop.Run();
  sender.join();
  EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST_F(DesktopBackend, OnlyTheChangedRectangleOfTheCanvasReachesTheScreen) {
  TSdlMainWindow& main = P->Windows->Main();
  main.ShapeFullScreen(true, true, true);
  EXPECT_EQ(main.Bounds(), (TRect{0, 0, 320, 240}));
  ISurface& surface = main.Surface();
  surface.SetSize(320, 240);
  surface.Canvas().Clear(0xFFFF0000u);
  main.Show();
  TBitmap32 shot = Shot();
  EXPECT_TRUE(Near(shot.Pixel(160, 120), 0xFFFF0000u)) << e2e::Hex(shot.Pixel(160, 120));

  // The whole canvas turns blue but only one rectangle is announced, so red elsewhere on the
  // screen proves that nothing more was copied.
  surface.Canvas().Clear(0xFF0000FFu);
  // Right and Bottom are exclusive: (49, 39) is the last pixel to turn blue, while its neighbours
  // (50, 39) and (49, 40) stay red.
  surface.CanvasChanged(TRect{10, 10, 50, 40});
  shot = Shot();
  EXPECT_TRUE(Near(shot.Pixel(10, 10), 0xFF0000FFu));
  EXPECT_TRUE(Near(shot.Pixel(49, 39), 0xFF0000FFu));
  EXPECT_TRUE(Near(shot.Pixel(50, 39), 0xFFFF0000u));
  EXPECT_TRUE(Near(shot.Pixel(49, 40), 0xFFFF0000u));
  EXPECT_TRUE(Near(shot.Pixel(160, 120), 0xFFFF0000u));

  // A repaint shows the retained bitmap, whatever the canvas held.
  surface.Bitmap().Clear(0xFFFFFF00u);
  surface.Repaint();
  shot = Shot();
  EXPECT_TRUE(Near(shot.Pixel(20, 20), 0xFFFFFF00u));
  EXPECT_TRUE(Near(shot.Pixel(300, 200), 0xFFFFFF00u));
  // The repaint runs from the bitmap through the canvas to the screen, so the blue left in the
  // canvas is overwritten too.
  EXPECT_EQ(surface.Canvas().Pixel(300, 200), 0xFFFFFF00u);
}

TEST_F(DesktopBackend, TheFullScreenWindowStaysOffTheScreenUntilShownSoACaptureSeesTheDesktop) {
  e2e::THostWindow desktopWindow(X, 100, 80);  // white, at (20, 20)
  TSdlMainWindow& main = P->Windows->Main();
  main.ShapeFullScreen(true, true, true);
  main.Surface().SetSize(320, 240);
  // Painted before the window is shown: had it been on the screen already, the first capture would
  // come out blue where white is expected.
  main.Surface().Canvas().Clear(0xFF0000FFu);
  TBitmap32 capture;
  ASSERT_TRUE(P->Desktop->CaptureDesktop(TRect{0, 0, 320, 240}, capture));
  ASSERT_EQ(capture.Width(), 320);
  ASSERT_EQ(capture.Height(), 240);
  EXPECT_TRUE(Near(capture.Pixel(60, 60), 0xFFFFFFFFu)) << e2e::Hex(capture.Pixel(60, 60));
  // A rectangle partly off the screen: the part outside is black.
  ASSERT_TRUE(P->Desktop->CaptureDesktop(TRect{300, 0, 340, 40}, capture));
  // The capture starts at 300 and the screen ends at 320, so columns from 20 on lie outside;
  // column 39 would be screen column 339.
  EXPECT_EQ(capture.Pixel(39, 20), kBlack32);

  main.Show();
  ASSERT_TRUE(P->Desktop->CaptureDesktop(TRect{0, 0, 320, 240}, capture));
  EXPECT_TRUE(Near(capture.Pixel(60, 60), 0xFF0000FFu)) << e2e::Hex(capture.Pixel(60, 60));
}

TEST_F(DesktopBackend, APreviewFillsItsHostFollowsItsSizeAndLearnsOfItsEnd) {
  e2e::THostWindow host(X, 160, 120);
  TSdlMainWindow& main = P->Windows->Main();
  // The requested 152 by 112 gives way to the host's real size, 160 by 120, as the bounds show.
  ASSERT_TRUE(main.ShapePreview(host.Id(), 152, 112));
  EXPECT_EQ(main.Shape(), TWindowShape::Preview);
  EXPECT_EQ(main.Bounds(), (TRect{0, 0, 160, 120}));
  EXPECT_FALSE(P->Windows->InputWanted());
  bool gone = false;
  P->OnHostClose = [&] { gone = true; };

  ISurface& surface = main.Surface();
  surface.SetSize(160, 120);
  surface.Canvas().Clear(0xFF00FF00u);
  main.Show();
  TBitmap32 shot = Shot(host.Id());
  EXPECT_TRUE(Near(shot.Pixel(0, 0), 0xFF00FF00u));
  EXPECT_TRUE(Near(shot.Pixel(159, 119), 0xFF00FF00u));

  // Nothing in the test resizes or redraws the surface after this, so green in the host's new last
  // pixel must come from the back end's own handling of the change.
  host.Resize(240, 180);
  // Each round pumps first, because the resize is noticed only while the loop takes events.
  EXPECT_TRUE(PollUntil(5s, [&] {
    Pump();
    return Near(Shot(host.Id()).Pixel(239, 179), 0xFF00FF00u);
  })) << "the preview did not follow its host's size";

  host.Destroy();
  EXPECT_TRUE(PollUntil(5s, [&] {
    Pump();
    return gone;
  })) << "the host's end was not reported";
  surface.CanvasChanged(TRect{0, 0, 160, 120});  // drawing after the host's end does no harm
}

TEST_F(DesktopBackend, APreviewWithoutAUsableHostStaysAWindowOfItsOwn) {
  TSdlMainWindow& main = P->Windows->Main();
  // No window has this id. The call reports failure and falls back to a normal window of the
  // requested size, which wants input, unlike an embedded preview.
  EXPECT_FALSE(main.ShapePreview(0x7FFFFFF, 152, 112));
  EXPECT_EQ(main.Shape(), TWindowShape::Normal);
  EXPECT_EQ(main.Bounds().Width(), 152);
  EXPECT_EQ(main.Bounds().Height(), 112);
  EXPECT_TRUE(P->Windows->InputWanted());
}

TEST_F(DesktopBackend, InputOnTheSaversWindowArrivesAsWindowsMessages) {
  TSdlMainWindow& main = P->Windows->Main();
  main.ShapeFullScreen(true, true, true);
  main.Surface().SetSize(320, 240);
  main.Show();
  std::vector<TInputMessage> seen;
  P->Loop.SetHook([&](const TInputMessage& msg) { seen.push_back(msg); });
  auto has = [&](uint32_t msg, uint32_t key) {
    for (const TInputMessage& m : seen)
      if (m.Msg == msg && m.WParam == key) return true;
    return false;
  };
  // Input arrives through the X server some time after xdotool returns, so each check pumps the
  // loop and looks again, for up to five seconds.
  auto pumpUntil = [&](const std::function<bool()>& done) {
    return PollUntil(5s, [&] {
      Pump();
      return done();
    }, 10ms);
  };

  ASSERT_EQ(e2e::RunProgram({"xdotool", "mousemove", "100", "60"}, X.Env()), 0);
  ASSERT_TRUE(pumpUntil([&] {
    for (const TInputMessage& m : seen)
      if (m.Msg == WM_MOUSEMOVE && m.Pos == TPoint{100, 60}) return true;
    return false;
  })) << "no mouse move with the pointer's screen position";
  EXPECT_EQ(P->Windows->CursorPos(), (TPoint{100, 60}));

  // The key is pressed without Shift, yet the code is 'A': a virtual key names the key and not the
  // character typed.
  ASSERT_EQ(e2e::RunProgram({"xdotool", "key", "a"}, X.Env()), 0);
  EXPECT_TRUE(pumpUntil([&] { return has(WM_KEYDOWN, 'A') && has(WM_KEYUP, 'A'); }));
  ASSERT_EQ(e2e::RunProgram({"xdotool", "click", "3"}, X.Env()), 0);
  EXPECT_TRUE(pumpUntil([&] { return has(WM_RBUTTONDOWN, 0) && has(WM_RBUTTONUP, 0); }));
  // Showing the window and feeding it input may bring focus events, but no activation message may
  // come out of them, as the hook would see it.
  for (const TInputMessage& m : seen)
    EXPECT_TRUE(m.Msg != WM_ACTIVATE && m.Msg != WM_ACTIVATEAPP && m.Msg != WM_NCACTIVATE);
}

// Traced from a count of 0: two hides give -1 and -2, the first show gives -1 and the cursor is
// still hidden, the second gives 0 and it appears.
TEST_F(DesktopBackend, TheCursorFollowsAShowCount) {
  IWindowServices& windows = *P->Windows;
  windows.ShowCursor(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  windows.ShowCursor(false);
  windows.ShowCursor(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "visible only while the count is >= 0";
  windows.ShowCursor(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

class EmbeddedBackend : public DesktopBackend {
 protected:
  void SetUp() override {
    setenv("DISPLAY", X.Display().c_str(), 1);
    // The window has to exist before the platform opens, since its id goes into the request that
    // Open reads.
    HostWindow = std::make_unique<e2e::THostWindow>(X, 200, 150);
    Host.Kind = THostKind::Window;
    Host.Window = HostWindow->Id();
    DesktopBackend::SetUp();
  }
  std::unique_ptr<e2e::THostWindow> HostWindow;
};

TEST_F(EmbeddedBackend, TheFullScreenSaverTakesTheLockersWindowAndLeavesItsCursorAlone) {
  IDesktopServices& desktop = *P->Desktop;
  // The locker's window stands in for the whole screen: 200 by 150 at the origin, not the server's
  // 320 by 240, and as the single monitor.
  EXPECT_EQ(desktop.ScreenRect(), (TRect{0, 0, 200, 150}));
  EXPECT_EQ(desktop.Monitors(), std::vector<TRect>{(TRect{0, 0, 200, 150})});
  TSdlMainWindow& main = P->Windows->Main();
  main.ShapeFullScreen(true, true, true);
  EXPECT_EQ(main.Bounds(), (TRect{0, 0, 200, 150}));
  EXPECT_FALSE(P->Windows->InputWanted());
  P->Windows->ShowCursor(false);
  // Hiding was asked for just above, but in an embedded window the request must leave the cursor
  // as it was.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

  main.Surface().SetSize(200, 150);
  main.Surface().Canvas().Clear(0xFFFF00FFu);
  main.Show();
  EXPECT_TRUE(Near(Shot(HostWindow->Id()).Pixel(199, 149), 0xFFFF00FFu));
  // Closing stops the drawing but leaves the locker's window where it is.
  main.Close();
  // Only the lookup's success matters: it shows that the window still exists on the server.
  TRect rect;
  EXPECT_TRUE(P->X->WindowRect(HostWindow->Id(), rect));
}

TEST(DesktopBackendOpen, AMissingLockerWindowIsAnError) {
  e2e::TXvfb x(64, 48);
  setenv("DISPLAY", x.Display().c_str(), 1);
  THostRequest host;
  host.Kind = THostKind::Window;
  host.Window = 0x7FFFFFF;
  std::string error;
  EXPECT_FALSE(TLinuxPlatform::Open(host, error));
  // The message names the id in lower-case hex, so the user can tell which window was not found.
  EXPECT_NE(error.find("0x7ffffff"), std::string::npos) << error;
}

}  // namespace
}  // namespace saver
