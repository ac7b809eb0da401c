#include "pictures/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "pictures/picture_reader.h"

namespace saver {

namespace {

struct TFrameInfo {
  int Disposal = DISPOSAL_UNSPECIFIED;
  int Transparent = NO_TRANSPARENT_COLOR;  // palette index
  int32_t Delay = 0;                        // milliseconds
};

TColor32 PaletteColor(const ColorMapObject* map, int index) {
  if (!map || index < 0 || index >= map->ColorCount) return kBlack32;
  const GifColorType& c = map->Colors[index];
  return Color32(c.Red, c.Green, c.Blue);
}

// The application extension of the animation loop, under either of the names writers use.
bool HasLoopExtension(const ExtensionBlock* blocks, int count) {
  for (int e = 0; e < count; ++e) {
    const ExtensionBlock& block = blocks[e];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount >= 11 &&
        (std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 || std::memcmp(block.Bytes, "ANIMEXTS1.0", 11) == 0))
      return true;
  }
  return false;
}

}  // namespace

struct TGifAnimation::TData {
  GifFileType* File = nullptr;
  std::vector<TFrameInfo> Frames;
  bool Loops = false;
  bool Transparent = false;
  // The composition so far: pixels never covered (or cleared by a disposal) have alpha 0.
  mutable TBitmap32 Canvas;
  mutable int32_t Composed = -1;  // the frame the canvas shows, before that frame's disposal
  mutable TBitmap32 Saved;        // the canvas before a frame that restores it afterwards

  ~TData() {
    if (File) {
      int error = 0;
      DGifCloseFile(File, &error);
    }
  }

  const ColorMapObject* MapOf(int i) const {
    const SavedImage& image = File->SavedImages[i];
    return image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : File->SColorMap;
  }

  void DrawFrame(int i) const {
    const SavedImage& image = File->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = MapOf(i);
    if (!image.RasterBits || !map) return;
    int transparent = Frames[i].Transparent;
    for (int y = 0; y < d.Height; ++y) {
      int cy = d.Top + y;
      if (cy < 0 || cy >= Canvas.Height()) continue;
      const GifByteType* row = image.RasterBits + size_t(y) * size_t(d.Width);
      TColor32* out = Canvas.ScanLine(cy);
      for (int x = 0; x < d.Width; ++x) {
        int cx = d.Left + x;
        if (cx < 0 || cx >= Canvas.Width()) continue;
        int index = row[x];
        if (index == transparent || index >= map->ColorCount) continue;
        out[cx] = PaletteColor(map, index);
      }
    }
  }

  void ClearRect(int i) const {
    const GifImageDesc& d = File->SavedImages[i].ImageDesc;
    Canvas.FillRect(TRect{d.Left, d.Top, d.Left + d.Width, d.Top + d.Height}, 0);
  }
};

TGifAnimation::TGifAnimation(const std::string& path) : FData(std::make_unique<TData>()) {
  int error = 0;
  FData->File = DGifOpenFileName(path.c_str(), &error);
  if (!FData->File) throw TPictureError("not a GIF file: " + path);
  if (DGifSlurp(FData->File) != GIF_OK || FData->File->ImageCount < 1)
    throw TPictureError("GIF file cannot be decoded: " + path);
  GifFileType* gif = FData->File;
  if (gif->SWidth <= 0 || gif->SHeight <= 0 || int64_t(gif->SWidth) * gif->SHeight > (1 << 28))
    throw TPictureError("GIF screen size out of range: " + path);
  for (int i = 0; i < gif->ImageCount; ++i) {
    TFrameInfo info;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      info.Disposal = gcb.DisposalMode;
      info.Transparent = gcb.TransparentColor;
      info.Delay = gcb.DelayTime * 10;
      if (info.Transparent != NO_TRANSPARENT_COLOR) FData->Transparent = true;
    }
    // A frame's indices mean nothing without a colour table: the file is damaged.
    if (!FData->MapOf(i)) throw TPictureError("GIF frame without colours: " + path);
    const SavedImage& image = gif->SavedImages[i];
    if (HasLoopExtension(image.ExtensionBlocks, image.ExtensionBlockCount)) FData->Loops = true;
    FData->Frames.push_back(info);
  }
  // Extensions after the last frame belong to the file.
  if (HasLoopExtension(gif->ExtensionBlocks, gif->ExtensionBlockCount)) FData->Loops = true;
}

TGifAnimation::~TGifAnimation() = default;

int32_t TGifAnimation::Width() const { return FData->File->SWidth; }
int32_t TGifAnimation::Height() const { return FData->File->SHeight; }
int32_t TGifAnimation::FrameCount() const { return int32_t(FData->Frames.size()); }
bool TGifAnimation::Loops() const { return FData->Loops; }
bool TGifAnimation::Transparent() const { return FData->Transparent; }

int64_t TGifAnimation::TransparentColor(int32_t index) const {
  if (index < 0 || index >= FrameCount()) return -1;
  int t = FData->Frames[size_t(index)].Transparent;
  // An index outside the colour table marks no pixel that is drawn; black in its place would
  // make every black pixel transparent.
  const ColorMapObject* map = FData->MapOf(index);
  if (t == NO_TRANSPARENT_COLOR || !map || t >= map->ColorCount) return -1;
  return int64_t(PaletteColor(FData->MapOf(index), t));
}

int32_t TGifAnimation::Delay(int32_t index) const {
  if (index < 0 || index >= FrameCount()) return 0;
  return FData->Frames[size_t(index)].Delay;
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
      int disposal = d.Frames[size_t(i)].Disposal;
      if (disposal == DISPOSE_BACKGROUND) d.ClearRect(i);
      else if (disposal == DISPOSE_PREVIOUS && !d.Saved.Empty()) d.Canvas = d.Saved;
    }
    int next = i + 1;
    if (d.Frames[size_t(next)].Disposal == DISPOSE_PREVIOUS) d.Saved = d.Canvas;
    d.DrawFrame(next);
  }
  d.Composed = index;

  TBitmap32 frame = d.Canvas;
  int64_t transparent = TransparentColor(index);
  TColor32 fill = transparent >= 0
                      ? TColor32(transparent)
                      : PaletteColor(d.File->SColorMap, d.File->SBackGroundColor);
  for (int32_t y = 0; y < frame.Height(); ++y) {
    TColor32* row = frame.ScanLine(y);
    for (int32_t x = 0; x < frame.Width(); ++x)
      if (AlphaComponent(row[x]) == 0) row[x] = fill;
  }
  return frame;
}

}  // namespace saver
