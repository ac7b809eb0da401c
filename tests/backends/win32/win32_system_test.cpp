// What the Windows back end takes from the system: the version code, the work folder rules, the
// browser's command line, the text conversions at the API's edge, and the message queue's waits.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "backends/win32/win32_events.h"
#include "backends/win32/win32_shell.h"
#include "backends/win32/win32_system.h"
#include "backends/win32/windows_text.h"
#include "package/item_access.h"
#include "package/package_reader.h"
#include "runtime/steady_clock.h"
#include "text/file_names.h"

namespace saver {
namespace {

TEST(WindowsVersion, CodesFollowTheSystemTable) {
  struct TCase {
    uint32_t Platform, Major, Minor;
    const char* ServicePack;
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
  EXPECT_EQ(TempBesideHistory("History"), "");
  EXPECT_EQ(WithTrailingSeparator("C:\\Temp"), "C:\\Temp\\");
  EXPECT_EQ(WithTrailingSeparator("C:\\Temp\\"), "C:\\Temp\\");
  // On this system the work folders are in the temporary folder: one of each run's own, which
  // exists while the run lasts and goes with everything in it at its end.
  const std::string runs = TemporaryFolder() + "Lumivane Saver\\";
  auto first = CreateWindowsWorkFolder();
  auto second = CreateWindowsWorkFolder();
  const std::string folder = first->Path(), other = second->Path();
  EXPECT_EQ(folder.substr(0, runs.size() + 4), runs + "run-") << folder;
  EXPECT_NE(folder, other);
  EXPECT_EQ(first->Path(), folder);
  ASSERT_EQ(folder.back(), '\\');
  EXPECT_NE(GetFileAttributesW(WideFromUtf8(folder).c_str()), INVALID_FILE_ATTRIBUTES);
  std::ofstream(PathFromUtf8(folder + "SSIMG.jpg")) << "a picture";
  first.reset();
  EXPECT_EQ(GetFileAttributesW(WideFromUtf8(folder).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(WideFromUtf8(other).c_str()), INVALID_FILE_ATTRIBUTES);

  // A folder left by a run that died goes when the next run starts.
  const std::string stale = runs + "run-4000000000-1-1";
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(stale).c_str(), nullptr));
  std::ofstream(PathFromUtf8(stale + "\\SSIMG.jpg")) << "left behind";
  CreateWindowsWorkFolder()->Path();
  EXPECT_EQ(GetFileAttributesW(WideFromUtf8(stale).c_str()), INVALID_FILE_ATTRIBUTES);

  // The folder of the runs goes with the last run that ends, and stays while another run lasts.
  EXPECT_NE(GetFileAttributesW(WideFromUtf8(runs).c_str()), INVALID_FILE_ATTRIBUTES);
  second.reset();
  EXPECT_EQ(GetFileAttributesW(WideFromUtf8(runs).c_str()), INVALID_FILE_ATTRIBUTES);
}

// Names beyond the system's 8-bit code page reach the system whole: the program's own file, the
// work files and the user's songs are opened through the wide API from their UTF-8 names.
TEST(Text, FileNamesOfAnyScriptAreReached) {
  const std::wstring wide = L"J\u00fcrgen \u6d77 \u20ac";
  const std::string utf8 = "J\xc3\xbcrgen \xe6\xb5\xb7 \xe2\x82\xac";
  EXPECT_EQ(Utf8FromWide(wide), utf8);
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(PathFromUtf8(utf8).native(), wide);
  EXPECT_EQ(Utf8FromPath(PathFromUtf8(utf8)), utf8);
  EXPECT_EQ(PathFromUtf8("a\xff" "b").native(), L"a\ufffd" L"b");  // not UTF-8: a name no file has

  const std::string folder = TemporaryFolder() + utf8;
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  const std::string source = folder + "\\Strand \xc3\x9c" "bersicht.scr";
  std::ofstream(PathFromUtf8(source), std::ios::binary) << "player bytes|the item|";
  TProgramFile program(source);
  EXPECT_EQ(program.Size(), 22);
  const std::string target = folder + "\\SSIMG.txt";
  EXPECT_EQ(CopyItem(program, target, false, 8, 8, 13), TExtractStatus::Complete);
  std::ifstream copied(PathFromUtf8(target), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "the item");
  copied.close();
  RemoveFileQuietly(target);
  EXPECT_EQ(GetFileAttributesW(WideFromUtf8(target).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Shell, TheBrowsersCommandLineKeepsTheAddressOneArgument) {
  EXPECT_EQ(BrowserCommandLine(L"C:\\Program Files\\Internet Explorer\\iexplore.exe", "http://example.com/a b"),
            L"\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"http://example.com/a b\"");
  EXPECT_EQ(BrowserCommandLine(L"explorer", "http://x/\" -new \"c:\\evil"), L"\"explorer\" \"http://x/%22 -new %22c:\\evil\"");
}

TEST(Text, Windows1252RoundTripsThroughUtf16) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  const std::wstring wide = WideFrom1252(all);
  EXPECT_EQ(wide[0x80 - 1], L'\u20ac');
  EXPECT_EQ(Narrow1252(wide), all);
  EXPECT_EQ(Narrow1252(L"\u4e2d"), "?");
  EXPECT_EQ(Utf8FromWide(WideFromUtf8("C:\\Temp\\SSIMG.jpg")), "C:\\Temp\\SSIMG.jpg");
}

TEST(Events, AWakeFromAnotherThreadEndsTheWaitAtOnce) {
  TSteadyClock clock;
  TWin32Events events(clock);
  std::vector<TInputMessage> input;
  const uint64_t start = clock.NowMs();
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    events.Wake();
  });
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
  TSteadyClock clock;
  TWin32Events events(clock);
  std::vector<TInputMessage> input;
  const uint64_t start = clock.NowMs();
  EXPECT_TRUE(events.Wait(start + 60, false, input));
  EXPECT_GE(clock.NowMs() - start, 55u);
  EXPECT_TRUE(input.empty());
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
    msg.pt = POINT{123, 45};
    TInputMessage in;
    EXPECT_EQ(TranslateInput(msg, in), c.Input) << c.Msg;
    if (!c.Input) continue;
    EXPECT_EQ(in.Msg, c.Msg);
    EXPECT_EQ(in.WParam, c.WParam);
    EXPECT_EQ(in.Pos.X, 123);
    EXPECT_EQ(in.Pos.Y, 45);
  }
}

}  // namespace
}  // namespace saver
