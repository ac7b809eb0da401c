#include "pictures/gif_animation.h"

#include "pictures/codecs.h"
#include "pictures/gif_data.h"
#include "pictures/picture_decoders.h"
#include "pictures/picture_reader.h"

namespace saver {

namespace {

TColor32 PaletteColor(const std::vector<TColor32>& palette, int32_t index) {
  if (index < 0 || size_t(index) >= palette.size()) return kBlack32;
  return palette[size_t(index)];
}

}  // namespace

struct TGifAnimation::TData {
  TGifData Gif;
  bool Transparent = false;
  // The composition so far: pixels never covered (or cleared by a disposal) have alpha 0.
  mutable TBitmap32 Canvas;
  mutable int32_t Composed = -1;  // the frame the canvas shows, before that frame's disposal
  mutable TBitmap32 Saved;        // the canvas before a frame that restores it afterwards

  void DrawFrame(size_t i) const {
    const TGifFrameData& frame = Gif.Frames[i];
    const TRect& r = frame.Rect;
    if (frame.Indices.empty() || frame.Palette.empty()) return;
    for (int32_t y = 0; y < r.Height(); ++y) {
      const int32_t cy = r.Top + y;
      if (cy < 0 || cy >= Canvas.Height()) continue;
      const uint8_t* row = frame.Indices.data() + size_t(y) * size_t(r.Width());
      TColor32* out = Canvas.ScanLine(cy);
      for (int32_t x = 0; x < r.Width(); ++x) {
        const int32_t cx = r.Left + x;
        if (cx < 0 || cx >= Canvas.Width()) continue;
        const int32_t index = row[x];
        if (index == frame.Transparent || size_t(index) >= frame.Palette.size()) continue;
        out[cx] = frame.Palette[size_t(index)];
      }
    }
  }
};

namespace {

// Composing every frame once touches the whole screen per frame: a few bytes declaring a large
// screen and thousands of tiny frames must not make that take minutes. Real animations carry
// far more bytes per composed pixel than this allows.
constexpr uint64_t kComposedPixelsPerByte = 16384;

}  // namespace

TGifAnimation::TGifAnimation(const std::string& path) : FData(std::make_unique<TData>()) {
  const uint64_t bytes = PictureFileBytes(path);
  CheckPictureBudget(ReadGifSize(path), bytes, kGifPixelsPerByte, path);
  FData->Gif = PictureDecoders().DecodeGif(path);
  const uint64_t composed = uint64_t(Width()) * uint64_t(Height()) * FData->Gif.Frames.size();
  if (composed > kFreePicturePixels * 256 + bytes * kComposedPixelsPerByte)
    throw TPictureError("GIF data too short for its frames: " + path);
  for (const TGifFrameData& frame : FData->Gif.Frames)
    if (frame.Transparent >= 0) FData->Transparent = true;
}

TGifAnimation::~TGifAnimation() = default;

int32_t TGifAnimation::Width() const { return FData->Gif.Width; }
int32_t TGifAnimation::Height() const { return FData->Gif.Height; }
int32_t TGifAnimation::FrameCount() const { return int32_t(FData->Gif.Frames.size()); }
bool TGifAnimation::Loops() const { return FData->Gif.Loops; }
bool TGifAnimation::Transparent() const { return FData->Transparent; }

int64_t TGifAnimation::TransparentColor(int32_t index) const {
  if (index < 0 || index >= FrameCount()) return -1;
  const TGifFrameData& frame = FData->Gif.Frames[size_t(index)];
  // An index outside the colour table marks no pixel that is drawn; black in its place would
  // make every black pixel transparent.
  if (frame.Transparent < 0 || size_t(frame.Transparent) >= frame.Palette.size()) return -1;
  return int64_t(frame.Palette[size_t(frame.Transparent)]);
}

int32_t TGifAnimation::Delay(int32_t index) const {
  if (index < 0 || index >= FrameCount()) return 0;
  return FData->Gif.Frames[size_t(index)].Delay;
}

TBitmap32 TGifAnimation::Frame(int32_t index) const {
  if (index < 0 || index >= FrameCount()) throw TPictureError("GIF frame out of range");
  TData& d = *FData;
  // Frames are asked for in order while animating: continue from the last composition when we can.
  if (d.Composed < 0 || index <= d.Composed) {
    d.Canvas.SetSize(Width(), Height());
    d.Canvas.Clear(0);
    d.Composed = -1;
  }
  for (int32_t i = d.Composed; i < index; ++i) {
    if (i >= 0) {
      // The disposal of the frame on the canvas, before the next one is drawn.
      const TGifFrameData& shown = d.Gif.Frames[size_t(i)];
      if (shown.Disposal == TGifDisposal::Background) d.Canvas.FillRect(shown.Rect, 0);
      else if (shown.Disposal == TGifDisposal::Previous && !d.Saved.Empty()) d.Canvas = d.Saved;
    }
    const size_t next = size_t(i + 1);
    if (d.Gif.Frames[next].Disposal == TGifDisposal::Previous) d.Saved = d.Canvas;
    d.DrawFrame(next);
  }
  d.Composed = index;

  TBitmap32 frame = d.Canvas;
  const int64_t transparent = TransparentColor(index);
  const TColor32 fill = transparent >= 0 ? TColor32(transparent) : PaletteColor(d.Gif.Palette, d.Gif.BackgroundIndex);
  for (int32_t y = 0; y < frame.Height(); ++y) {
    TColor32* row = frame.ScanLine(y);
    for (int32_t x = 0; x < frame.Width(); ++x)
      if (AlphaComponent(row[x]) == 0) row[x] = fill;
  }
  return frame;
}

}  // namespace saver
