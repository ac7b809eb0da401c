// The state of another program's top-level window of the given title, as a user sees it: prints
// "minimized" or "normal", then "foreground" or "background". With "minimize" after the title the
// window is first minimized, as a click on its minimize box does. Exits 1 when there is no such
// window within five seconds.
#include "backends/win32/windows_api.h"

#include <cstdio>
#include <string>

#include "backends/win32/windows_text.h"

namespace {

struct TSearch {
  std::wstring Title;
  HWND Found = nullptr;
};

BOOL CALLBACK FindWindowTitled(HWND hwnd, LPARAM data) {
  auto& search = *reinterpret_cast<TSearch*>(data);
  wchar_t title[512] = {};
  GetWindowTextW(hwnd, title, 512);
  if (search.Title != title || !IsWindowVisible(hwnd)) return TRUE;
  search.Found = hwnd;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  TSearch search{saver::WideFrom1252(argv[1])};
  for (int i = 0; i < 50 && !search.Found; ++i) {
    EnumWindows(FindWindowTitled, reinterpret_cast<LPARAM>(&search));
    if (!search.Found) Sleep(100);
  }
  if (!search.Found) return 1;
  if (argc > 2 && std::string(argv[2]) == "minimize") {
    ShowWindow(search.Found, SW_MINIMIZE);
    Sleep(300);
  }
  std::printf("%s %s\n", IsIconic(search.Found) ? "minimized" : "normal",
              GetForegroundWindow() == search.Found ? "foreground" : "background");
  return 0;
}
