// GIF files through giflib.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "pictures/codecs.h"
#include "pictures/gif_data.h"
#include "pictures/picture_reader.h"

namespace saver {
namespace {

// A null map gives an empty palette, which is how a file without a global colour table ends up in
// `TGifData::Palette`; `TGifAnimation::Frame` then falls back to black for its background.
std::vector<TColor32> PaletteOf(const ColorMapObject* map) {
  std::vector<TColor32> palette;
  if (!map) return palette;
  palette.reserve(size_t(map->ColorCount));
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    palette.push_back(Color32(c.Red, c.Green, c.Blue));
  }
  return palette;
}

// The application extension of the animation loop, under either of the names writers use.
bool HasLoopExtension(const ExtensionBlock* blocks, int count) {
  for (int e = 0; e < count; ++e) {
    const ExtensionBlock& block = blocks[e];
    // The length test must come first, since it keeps `memcmp` inside the block's bytes. The
    // repeat count is not looked at, so a file that asks for a finite number of loops also counts
    // as looping.
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount >= 11 &&
        (std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 || std::memcmp(block.Bytes, "ANIMEXTS1.0", 11) == 0))
      return true;
  }
  return false;
}

// Lets `unique_ptr` close the file on every way out of `DecodeGif`, including the throws; an error
// while closing is dropped.
struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

TGifData DecodeGif(const std::string& path) {
  int error = 0;
  std::unique_ptr<GifFileType, TGifCloser> file(DGifOpenFileName(path.c_str(), &error));
  if (!file) throw TPictureError("not a GIF file: " + path);
  GifFileType* gif = file.get();
  // `DGifSlurp` reads all images into memory, and `SavedImages` is filled only after it.
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) throw TPictureError("GIF file cannot be decoded: " + path);
  // The factors are widened before multiplying so the product cannot overflow: 8192 x 8192 just
  // passes, 8193 x 8192 is refused.
  if (gif->SWidth <= 0 || gif->SHeight <= 0 || uint64_t(gif->SWidth) * uint64_t(gif->SHeight) > kMaxPicturePixels)
    throw TPictureError("GIF screen size out of range: " + path);

  TGifData data;
  data.Width = gif->SWidth;
  data.Height = gif->SHeight;
  data.Palette = PaletteOf(gif->SColorMap);
  data.BackgroundIndex = gif->SBackGroundColor;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    // A frame's indices mean nothing without a colour table: the file is damaged.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map) throw TPictureError("GIF frame without colours: " + path);
    TGifFrameData frame;
    // Right and bottom are exclusive: left 10 and width 5 give 15. The rectangle is not clipped
    // here; `TGifAnimation` skips pixels off the screen when it draws.
    frame.Rect = TRect{d.Left, d.Top, d.Left + d.Width, d.Top + d.Height};
    if (image.RasterBits && d.Width > 0 && d.Height > 0)
      frame.Indices.assign(image.RasterBits, image.RasterBits + size_t(d.Width) * size_t(d.Height));
    frame.Palette = PaletteOf(map);
    GraphicsControlBlock gcb;
    // A frame without a graphics control block keeps the defaults: no transparent index, no delay,
    // disposal unspecified.
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      // The reserved codes 4 to 7 leave the frame in place, as no disposal does.
      frame.Disposal = gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? TGifDisposal(gcb.DisposalMode)
                                                                      : TGifDisposal::Unspecified;
      frame.Transparent = gcb.TransparentColor == NO_TRANSPARENT_COLOR ? -1 : gcb.TransparentColor;
      frame.Delay = gcb.DelayTime * 10;
    }
    // giflib attaches extensions to the image that follows them, so a loop block at the file's
    // start is found with the first frame.
    if (HasLoopExtension(image.ExtensionBlocks, image.ExtensionBlockCount)) data.Loops = true;
    data.Frames.push_back(std::move(frame));
  }
  // Extensions after the last frame belong to the file.
  if (HasLoopExtension(gif->ExtensionBlocks, gif->ExtensionBlockCount)) data.Loops = true;
  return data;
}

}  // namespace saver
