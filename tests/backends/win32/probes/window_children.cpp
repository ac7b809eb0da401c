// Lists windows, one line each. Given a window (its handle as a decimal number): its child
// windows, with the class name and the client size ("LumivaneSaverForm 200 150"). Given 0: the
// visible top-level windows, with the handle, the class name, the client size and the title
// ("65620 LumivaneSaverForm 1024 768 Wine Saver"). Sizes are the windows' own pixels: the probe
// is aware of the screen's resolution. Exits 1 when the handle is not a window.
#include "backends/win32/windows_api.h"

#include <cstdio>
#include <cstdlib>

#include "backends/win32/windows_text.h"

namespace {

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  char className[128] = {};
  GetClassNameA(child, className, sizeof className);
  const SIZE size = ClientSize(child);
  std::printf("%s %ld %ld\n", className, size.cx, size.cy);
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  char className[128] = {};
  GetClassNameA(window, className, sizeof className);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  const SIZE size = ClientSize(window);
  std::printf("%llu %s %ld %ld %s\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)), className,
              size.cx, size.cy, saver::Utf8FromWide(title).c_str());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SetProcessDPIAware();
  const uintptr_t handle = static_cast<uintptr_t>(std::strtoull(argv[1], nullptr, 10));
  if (handle == 0) {
    EnumWindows(PrintTopLevel, 0);
    return 0;
  }
  HWND window = reinterpret_cast<HWND>(handle);
  if (!IsWindow(window)) return 1;
  EnumChildWindows(window, PrintChild, 0);
  return 0;
}
