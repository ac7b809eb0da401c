// A host window for the preview, as the display settings dialog makes one: a plain top-level
// window of the given client size. It prints its handle as a decimal number, then runs until it
// is closed; a line "resize W H" on its input resizes it, "close" destroys it.
#include "backends/win32/windows_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr UINT kResize = WM_APP + 1;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case kResize: {
      RECT frame{0, 0, LONG(wParam), LONG(lParam)};
      AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 1 ? std::atoi(argv[1]) : 200;
  const int height = argc > 2 ? std::atoi(argv[2]) : 150;
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"PreviewHost";
  RegisterClassW(&wc);
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, L"PreviewHost", L"Preview Host", WS_OVERLAPPEDWINDOW, 40, 40,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              wc.hInstance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
  std::fflush(stdout);

  // Commands arrive on standard input; the window's own thread carries them out.
  std::thread commands([hwnd] {
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
      int w = 0, h = 0;
      if (std::sscanf(line, "resize %d %d", &w, &h) == 2) PostMessageW(hwnd, kResize, WPARAM(w), LPARAM(h));
      else if (std::strncmp(line, "close", 5) == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
  });
  commands.detach();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
