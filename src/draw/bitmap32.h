#pragma once
// TBitmap32: the one picture type of the system. Every decoded picture, mask, logo, frame and
// transition surface is one. 32-bit pixels (B, G, R, A bytes), rows top to bottom, no padding.
#include <cstdint>
#include <cstring>
#include <string>

#include "draw/pixel_memory.h"
#include "draw/types.h"

namespace saver {

enum class TDrawMode { dmOpaque, dmBlend };
enum class TResampler { Nearest, Bilinear };

class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(int32_t width, int32_t height);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }

  // Resizes; the contents become undefined (cleared to transparent black).
  void SetSize(int32_t width, int32_t height);
  // Draws into `pixels` from now on: width x height pixels without padding, aligned like pixel
  // memory (64 bytes), that another owner keeps (a window system's image of a window) until this
  // bitmap is resized, emptied or given another bitmap's pixels. The pixels are left as they are;
  // copies of the bitmap have pixels of their own.
  void UseExternalPixels(TColor32* pixels, int32_t width, int32_t height);
  bool HasExternalPixels() const { return FBits.IsExternal(); }

  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  TColor32* ScanLine(int32_t y) { return FBits.data() + size_t(y) * size_t(FWidth); }
  const TColor32* ScanLine(int32_t y) const { return FBits.data() + size_t(y) * size_t(FWidth); }
  TColor32 Pixel(int32_t x, int32_t y) const { return ScanLine(y)[x]; }
  void SetPixel(int32_t x, int32_t y, TColor32 c) { ScanLine(y)[x] = c; }
  // Bounds-checked access: reads outside give 0, writes outside are dropped.
  TColor32 PixelS(int32_t x, int32_t y) const;
  void SetPixelS(int32_t x, int32_t y, TColor32 c);

  TDrawMode DrawMode = TDrawMode::dmOpaque;
  uint8_t MasterAlpha = 255;

  void Clear(TColor32 color = 0);
  void FillRect(const TRect& rect, TColor32 color);  // plain fill, clipped
  void ResetAlpha(uint8_t alpha = 255);              // sets every pixel's alpha

  // Drawing: every routine clips to both bitmaps (rectangles partly or wholly outside are fine),
  // and a bitmap may be drawn onto itself (it then draws from its state before the call).
  // dmOpaque copies pixels, alpha included; dmBlend blends by the source alpha times MasterAlpha
  // (the rule, and what becomes of the destination alpha, is in blend.h).
  // Draws the whole of src with its top-left corner at (x, y), by src's DrawMode and MasterAlpha.
  void Draw(int32_t x, int32_t y, const TBitmap32& src);
  // Draws srcRect of src at (x, y), same size.
  void Draw(int32_t x, int32_t y, const TRect& srcRect, const TBitmap32& src);
  // Draws srcRect of src scaled into dstRect (bilinear unless told otherwise), by src's DrawMode
  // and MasterAlpha. Sampling and clipping rules: scale.h.
  void DrawScaled(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src,
                  TResampler resampler = TResampler::Bilinear);
  // Canvas-style CopyRect: a plain source copy (no blending, alpha copied as is), stretched
  // (nearest neighbour, like StretchBlt) when the two rectangles differ in size: each destination
  // pixel takes the source pixel under its centre (scale.h).
  void CopyRect(const TRect& dstRect, const TBitmap32& src, const TRect& srcRect);

  friend bool operator==(const TBitmap32& a, const TBitmap32& b) {
    return a.FWidth == b.FWidth && a.FHeight == b.FHeight &&
           (a.FBits.size() == 0 || std::memcmp(a.FBits.data(), b.FBits.data(), a.FBits.size() * sizeof(TColor32)) == 0);
  }

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TPixelBlock<TColor32> FBits;
};

}  // namespace saver
