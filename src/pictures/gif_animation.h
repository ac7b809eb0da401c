#pragma once
// An animated GIF: every frame composed with the frames before it as the disposal rules require,
// with the loop flag, transparency, per-frame transparent colour and delay.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/bitmap32.h"

namespace saver {

class TGifAnimation {
 public:
  // Reads the whole file; throws TPictureError on a file that cannot be decoded.
  explicit TGifAnimation(const std::string& path);
  ~TGifAnimation();

  int32_t Width() const;   // the logical screen
  int32_t Height() const;
  int32_t FrameCount() const;
  // The animation-loop extension is present.
  bool Loops() const;
  // Any frame has a transparent colour.
  bool Transparent() const;
  // Frame `index` composed over the frames before it (logical screen size, opaque pixels). Pixels
  // that no frame covered get the frame's transparent colour when it has one, else the GIF's
  // background colour.
  TBitmap32 Frame(int32_t index) const;
  // The frame's transparent colour as an opaque 32-bit colour, or -1 when it has none.
  int64_t TransparentColor(int32_t index) const;
  // The frame's delay in milliseconds (stored hundredths times 10).
  int32_t Delay(int32_t index) const;

 private:
  struct TData;
  std::unique_ptr<TData> FData;
};

}  // namespace saver
