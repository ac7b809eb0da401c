#include "backends/win32/win32_desktop.h"

#include "backends/win32/windows_api.h"

#include <cstring>

namespace saver {

bool TWin32Desktop::CaptureDesktop(const TRect& rect, TBitmap32& into) {
  if (rect.IsEmpty()) return false;
  const int32_t w = rect.Width(), h = rect.Height();
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  bool ok = false;
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    // CAPTUREBLT takes layered windows too: the desktop as the user sees it.
    ok = BitBlt(memory, 0, 0, w, h, screen, rect.Left, rect.Top, SRCCOPY | CAPTUREBLT) != FALSE;
    GdiFlush();
    if (ok) {
      into.SetSize(w, h);
      std::memcpy(into.Bits(), bits, size_t(w) * size_t(h) * 4);
      into.ResetAlpha(255);
    }
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace saver
