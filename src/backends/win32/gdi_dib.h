#pragma once
// 32-bit device-independent bitmaps for GDI in TBitmap32's own layout: rows from the top, bytes
// B, G, R and a fourth that GDI leaves alone. What GDI shows is drawn from such memory; what it
// draws (metafiles, text, a copy of the screen) goes into a DIB section.
#include "backends/win32/windows_api.h"

#include <cstdint>

namespace saver {

// The header of a width x height top-down 32-bit bitmap.
BITMAPINFO TopDownDibInfo(int32_t width, int32_t height);

// A DIB section selected into a device context: its own memory context, or one the caller lends,
// which gets its previous bitmap back at the end.
class TDibSection {
 public:
  TDibSection(int32_t width, int32_t height, HDC lent = nullptr);
  ~TDibSection();
  TDibSection(const TDibSection&) = delete;
  TDibSection& operator=(const TDibSection&) = delete;

  // False when GDI could not make it (no memory, no device context).
  bool Valid() const { return FBits != nullptr; }
  HDC Dc() const { return FDc; }
  // The pixels, after what GDI was asked to draw has reached them.
  uint32_t* Pixels();

 private:
  HDC FDc = nullptr;
  bool FOwnDc = false;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  void* FBits = nullptr;
};

}  // namespace saver
