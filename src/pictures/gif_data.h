#pragma once
// A GIF file as its decoder gives it: the logical screen, the colour tables and, for every frame,
// its palette indices with its place, delay, disposal and transparent index. The platform's
// decoder (TPictureDecoders::DecodeGif) fills this; TGifAnimation composes the frames from it the
// same way everywhere.
#include <cstdint>
#include <vector>

#include "draw/types.h"

namespace saver {

// What happens to a frame's area before the next frame is drawn.
enum class TGifDisposal : uint8_t {
  Unspecified = 0,
  Keep = 1,        // leave the frame in place
  Background = 2,  // clear its rectangle
  Previous = 3,    // restore what was there before the frame
};

struct TGifFrameData {
  TRect Rect;                       // place and size on the logical screen
  std::vector<uint8_t> Indices;     // Rect.Width() x Rect.Height() palette indices, rows top down
  std::vector<TColor32> Palette;    // the frame's own colour table, else the file's
  int32_t Transparent = -1;         // palette index that is not drawn, or -1
  int32_t Delay = 0;                // milliseconds
  TGifDisposal Disposal = TGifDisposal::Unspecified;
};

struct TGifData {
  int32_t Width = 0, Height = 0;     // the logical screen
  std::vector<TColor32> Palette;     // the file's colour table (may be empty)
  int32_t BackgroundIndex = 0;       // into Palette
  bool Loops = false;                // the animation-loop extension is present
  std::vector<TGifFrameData> Frames; // at least one
};

}  // namespace saver
