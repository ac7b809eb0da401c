// Lists the child windows of a window (given by its handle as a decimal number), one line each:
// the class name and the client size ("LumivaneSaverForm 200 150"). Exits 1 when the handle is
// not a window.
#include "backends/win32/windows_api.h"

#include <cstdio>
#include <cstdlib>

namespace {

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  char className[128] = {};
  GetClassNameA(child, className, sizeof className);
  RECT client{};
  GetClientRect(child, &client);
  std::printf("%s %ld %ld\n", className, client.right - client.left, client.bottom - client.top);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[1], nullptr, 10)));
  if (!IsWindow(window)) return 1;
  EnumChildWindows(window, PrintChild, 0);
  return 0;
}
