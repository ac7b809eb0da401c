// Lists the controls of another program's top-level window of the given title, as a screen reader
// finds them: one line each, "class|text|left top width height|states", the text in UTF-8, the
// place on the screen, the states among checked, enabled and visible. Exits 1 when no window of
// that title appears within ten seconds. The title may hold any character (the command line is
// read as the system passes it, in UTF-16).
#include "backends/win32/windows_api.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  wchar_t className[64] = {}, text[512] = {};
  GetClassNameW(control, className, 64);
  GetWindowTextW(control, text, 512);
  RECT r{};
  GetWindowRect(control, &r);
  std::string states;
  const auto add = [&states](const char* state) { states += states.empty() ? state : std::string(",") + state; };
  if (std::wstring(className) == L"Button" && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) add("checked");
  if (IsWindowEnabled(control)) add("enabled");
  if (IsWindowVisible(control)) add("visible");
  std::printf("%s|%s|%ld %ld %ld %ld|%s\n", Utf8(className).c_str(), Utf8(text).c_str(), r.left, r.top,
              r.right - r.left, r.bottom - r.top, states.c_str());
  return TRUE;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  HWND window = nullptr;
  for (int i = 0; i < 100 && !window; ++i) {
    window = FindWindowW(nullptr, argv[1]);
    if (!window) Sleep(100);
  }
  if (!window) return 1;
  _setmode(_fileno(stdout), _O_BINARY);  // UTF-8 as it is
  EnumChildWindows(window, PrintControl, 0);
  std::fflush(stdout);
  return 0;
}
