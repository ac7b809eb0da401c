// Reads a message box of another program, as a user reads it: waits for a dialog window with the
// given caption, prints its text on standard output and answers it with OK. Exits 1 when no such
// box appears within the given seconds (default 20).
#include "backends/win32/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/win32/windows_text.h"

namespace {

struct TSearch {
  std::wstring Caption;
  HWND Found = nullptr;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM data) {
  auto& search = *reinterpret_cast<TSearch*>(data);
  wchar_t className[64] = {}, caption[512] = {};
  GetClassNameW(hwnd, className, 64);
  GetWindowTextW(hwnd, caption, 512);
  if (std::wstring(className) == L"#32770" && search.Caption == caption && IsWindowVisible(hwnd)) {
    search.Found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  TSearch search{saver::WideFrom1252(argv[1])};
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  for (int i = 0; i < seconds * 10 && !search.Found; ++i) {
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.Found) Sleep(100);
  }
  if (!search.Found) return 1;
  // The text of a message box is its static control of id 0xFFFF.
  wchar_t text[4096] = {};
  GetDlgItemTextW(search.Found, 0xFFFF, text, 4096);
  _setmode(_fileno(stdout), _O_BINARY);  // the text's own line breaks, unchanged
  std::fputs(saver::Narrow1252(text).c_str(), stdout);
  std::fflush(stdout);
  PostMessageW(search.Found, WM_COMMAND, IDOK, 0);
  return 0;
}
