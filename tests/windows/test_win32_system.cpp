// What the Windows back end takes from the system: the version code, the work folder rules, the
// browser's command line, the text conversions at the API's edge, and the message queue's waits.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backends/win32/win32_clock.h"
#include "backends/win32/win32_events.h"
#include "backends/win32/win32_shell.h"
#include "backends/win32/win32_system.h"
#include "backends/wic/windows_text.h"

namespace saver {
namespace {

TEST(WindowsVersion, CodesFollowTheSystemTable) {
  struct TCase {
    uint32_t Platform, Major, Minor;
    // The text counts only for some versions: on 4.10 " A " with its blanks gives 2, while "" and
    // " B" both give 1, and NT 4.0 stays 4 even with "Service Pack 6".
    const char* ServicePack;
    // -1 stands for a version outside the table. The match is exact, not nearest: 4.50 lies
    // between 4.10 and 4.90 and still gives -1.
    int Code;
  } const cases[] = {
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "", 0},     {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " A ", 2}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " B", 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", 3},    {VER_PLATFORM_WIN32_NT, 3, 51, "", 4},
      {VER_PLATFORM_WIN32_NT, 4, 0, "Service Pack 6", 4},
      {VER_PLATFORM_WIN32_NT, 5, 0, "", 5},          {VER_PLATFORM_WIN32_NT, 5, 1, "Service Pack 3", 6},
      {VER_PLATFORM_WIN32_NT, 5, 2, "", -1},         {VER_PLATFORM_WIN32_NT, 6, 1, "", -1},
      {VER_PLATFORM_WIN32_NT, 10, 0, "", -1},        {VER_PLATFORM_WIN32_WINDOWS, 4, 50, "", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor) + " '" + c.ServicePack + "'");
    EXPECT_EQ(WindowsVersionCode(c.Platform, c.Major, c.Minor, c.ServicePack), c.Code);
  }
  // The running system is newer than the table's last entry.
  EXPECT_EQ(WindowsVersion(), -1);
}

TEST(WorkFolder, TempBesideHistoryAndTheTemporaryFolder) {
  EXPECT_EQ(TempBesideHistory("C:\\Users\\Local Settings\\History"), "C:\\Users\\Local Settings\\Temp");
  // A path without a separator has no parent folder to put Temp in, so the result is empty.
  EXPECT_EQ(TempBesideHistory("History"), "");
  EXPECT_EQ(WithTrailingSeparator("C:\\Temp"), "C:\\Temp\\");
  EXPECT_EQ(WithTrailingSeparator("C:\\Temp\\"), "C:\\Temp\\");
  // On this system the work folder is the temporary folder, and it exists.
  const std::string folder = CreateWindowsWorkFolder()->Path();
  EXPECT_EQ(folder, TemporaryFolder());
  // This must stop the test, since back() on an empty string is undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
}

TEST(Shell, TheBrowsersCommandLineKeepsTheAddressOneArgument) {
  EXPECT_EQ(BrowserCommandLine(L"C:\\Program Files\\Internet Explorer\\iexplore.exe", "http://example.com/a b"),
            L"\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"http://example.com/a b\"");
  // A quote inside the address would close the argument early and let the rest pass as further
  // options, so each one becomes %22; blanks stay as they are between the outer quotes.
  EXPECT_EQ(BrowserCommandLine(L"explorer", "http://x/\" -new \"c:\\evil"), L"\"explorer\" \"http://x/%22 -new %22c:\\evil\"");
}

TEST(Text, Windows1252RoundTripsThroughUtf16) {
  std::string all;
  // Starts at 1 to leave out the null character, so the character for byte c sits at index c - 1;
  // byte 0x80, the euro sign, is at 127.
  for (int c = 1; c < 256; ++c) all += char(c);
  const std::wstring wide = WideFrom1252(all);
  EXPECT_EQ(wide[0x80 - 1], L'\u20ac');
  EXPECT_EQ(Narrow1252(wide), all);
  // A character that Windows-1252 lacks turns into a question mark, so this direction can lose
  // text.
  EXPECT_EQ(Narrow1252(L"\u4e2d"), "?");
  EXPECT_EQ(NarrowPath(WidePath("C:\\Temp\\SSIMG.jpg")), "C:\\Temp\\SSIMG.jpg");
}

TEST(Events, AWakeFromAnotherThreadEndsTheWaitAtOnce) {
  TWin32Clock clock;
  TWin32Events events(clock);
  std::vector<TInputMessage> input;
  const uint64_t start = clock.NowMs();
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    events.Wake();
  });
  // The deadline is a point on the clock, not a duration. Wait returns true for a wake-up and for
  // a passed deadline alike, so only the elapsed time below tells them apart: about 50 ms against
  // 10000.
  EXPECT_TRUE(events.Wait(start + 10000, false, input));
  waker.join();
  EXPECT_LT(clock.NowMs() - start, 5000u) << "the wake-up was not seen";
  // A wake-up that comes before the wait is not lost either.
  events.Wake();
  const uint64_t again = clock.NowMs();
  EXPECT_TRUE(events.Wait(again + 10000, false, input));
  EXPECT_LT(clock.NowMs() - again, 5000u);
}

TEST(Events, TheDeadlineEndsAWaitAndQuitEndsTheLoop) {
  TWin32Clock clock;
  TWin32Events events(clock);
  std::vector<TInputMessage> input;
  const uint64_t start = clock.NowMs();
  EXPECT_TRUE(events.Wait(start + 60, false, input));
  // Five milliseconds of slack below the 60 asked for allow for timer granularity.
  EXPECT_GE(clock.NowMs() - start, 55u);
  EXPECT_TRUE(input.empty());
  // The quit message goes to the calling thread's own queue, so it has to be posted from the
  // thread that waits. With no deadline given, the quit is what ends the next wait.
  PostQuitMessage(0);
  EXPECT_FALSE(events.Wait(std::nullopt, false, input));
  EXPECT_TRUE(events.QuitReceived());
}

TEST(Events, QueuedInputBecomesThePortableMessages) {
  struct TCase {
    UINT Msg;
    WPARAM WParam;
    bool Input;
  } const cases[] = {
      {WM_KEYDOWN, VK_ESCAPE, true}, {WM_SYSKEYDOWN, VK_MENU, true}, {WM_MOUSEMOVE, 0, true},
      {WM_LBUTTONDOWN, MK_LBUTTON, true}, {WM_MOUSEWHEEL, 0, true}, {WM_ACTIVATE, WA_ACTIVE, false},
      {WM_ACTIVATEAPP, TRUE, false}, {WM_NCACTIVATE, TRUE, false}, {WM_TIMER, 1, false},
  };
  for (const TCase& c : cases) {
    MSG msg{};
    msg.message = c.Msg;
    msg.wParam = c.WParam;
    // lParam stays zero, so the expected position can only come from this field.
    msg.pt = POINT{123, 45};
    TInputMessage in;
    EXPECT_EQ(TranslateInput(msg, in), c.Input) << c.Msg;
    // For a message that is not input, only the false result is checked, not what is left in the
    // output.
    if (!c.Input) continue;
    EXPECT_EQ(in.Msg, c.Msg);
    EXPECT_EQ(in.WParam, c.WParam);
    EXPECT_EQ(in.Pos.X, 123);
    EXPECT_EQ(in.Pos.Y, 45);
  }
}

}  // namespace
}  // namespace saver
