/*
 * Provides 32-bit top-down pixel memory that GDI draws into and code reads directly, on a device
 * context either lent by the caller or made and deleted here.
 */
#include "backends/win32/gdi_dib.h"

namespace saver {

BITMAPINFO TopDownDibInfo(int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

TDibSection::TDibSection(int32_t width, int32_t height, HDC lent) : FDc(lent), FOwnDc(lent == nullptr) {
  if (FOwnDc) FDc = CreateCompatibleDC(nullptr);
  if (!FDc) return;
  const BITMAPINFO info = TopDownDibInfo(width, height);
  FBitmap = CreateDIBSection(FDc, &info, DIB_RGB_COLORS, &FBits, nullptr, 0);
  if (!FBitmap) {
    FBits = nullptr;
    return;
  }
  FOld = SelectObject(FDc, FBitmap);
}

TDibSection::~TDibSection() {
  if (FOld) SelectObject(FDc, FOld);
  if (FBitmap) DeleteObject(FBitmap);
  if (FOwnDc && FDc) DeleteDC(FDc);
}

uint32_t* TDibSection::Pixels() {
  // GDI may hold drawing calls back in a batch; without the flush the newest ones could be missing
  // from the memory.
  GdiFlush();
  return static_cast<uint32_t*>(FBits);
}

}  // namespace saver
