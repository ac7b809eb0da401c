#include "backends/win32/win32_desktop.h"

#include "backends/win32/windows_api.h"

#include <cstring>

#include "backends/wic/gdi_dib.h"

namespace saver {

bool TWin32Desktop::CaptureDesktop(const TRect& rect, TBitmap32& into) {
  if (rect.IsEmpty()) return false;
  const int32_t w = rect.Width(), h = rect.Height();
  TDibSection dib(w, h);
  if (!dib.Valid()) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  // CAPTUREBLT takes layered windows too: the desktop as the user sees it.
  const bool ok = BitBlt(dib.Dc(), 0, 0, w, h, screen, rect.Left, rect.Top, SRCCOPY | CAPTUREBLT) != FALSE;
  ReleaseDC(nullptr, screen);
  if (!ok) return false;
  into.SetSize(w, h);
  std::memcpy(into.Bits(), dib.Pixels(), size_t(w) * size_t(h) * 4);
  into.ResetAlpha(255);
  return true;
}

}  // namespace saver
