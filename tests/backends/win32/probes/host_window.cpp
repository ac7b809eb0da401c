// A host window for the preview, as the display settings dialog makes one: a plain top-level
// window with a client area of the given size. Driven through files in a control folder: it
// writes its handle (a decimal number) to "handle", resizes itself when "resize" appears (two
// numbers, the new client size) and ends when "close" appears.
//   host_window.exe WIDTH HEIGHT CONTROL_FOLDER
#include "backends/win32/windows_api.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr UINT_PTR kPollTimer = 1;
std::string gControl;

void Resize(HWND hwnd, int width, int height) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
}

void Poll(HWND hwnd) {
  const std::string resize = gControl + "\\resize";
  int width = 0, height = 0;
  if (std::ifstream in(resize); in >> width >> height) {
    in.close();
    std::remove(resize.c_str());
    Resize(hwnd, width, height);
  }
  if (std::ifstream(gControl + "\\close")) DestroyWindow(hwnd);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      Poll(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  gControl = argv[3];
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"PreviewHost";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"PreviewHost", L"Preview Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 100, 100, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  Resize(hwnd, std::atoi(argv[1]), std::atoi(argv[2]));
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  SetTimer(hwnd, kPollTimer, 100, nullptr);
  {
    // Written whole under another name first, so a reader never sees half of it.
    const std::string handle = gControl + "\\handle";
    std::ofstream(handle + ".new") << reinterpret_cast<uintptr_t>(hwnd) << "\n";
    MoveFileExW(std::wstring(handle.begin(), handle.end()).append(L".new").c_str(),
                std::wstring(handle.begin(), handle.end()).c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
