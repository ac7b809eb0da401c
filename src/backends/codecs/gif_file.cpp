// GIF files through giflib.
#include "backends/codecs/library_decoders.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "pictures/codecs.h"
#include "pictures/gif_data.h"
#include "pictures/picture_reader.h"

namespace saver::codecs {
namespace {

// Decodes a GIF into frames of palette indices with their timing, transparency and disposal,
// without composing them into pictures. DecodeGif checks the screen size, then walks the records
// up to the terminator. What ReadExtension finds waits in a pending block until ReadFrame delivers
// the next image, and is then cleared. One pixel budget spans all the frames. An absent colour map
// gives an empty palette, which is allowed for the screen but not for a frame that has no map of
// its own.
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

// unique_ptr calls this for a non-null pointer only, so a failed open never reaches DGifCloseFile.
// The close error is dropped.
struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

namespace {

// The graphic control and loop extensions met since the last frame.
struct TPendingExtensions {
  // Tells a frame without a control block from one whose block is all zeros; read blindly, the
  // zeroed Control would make index 0 transparent.
  bool HasControl = false;
  GraphicsControlBlock Control{};
};

// giflib puts the block's length in byte 0 and its data from byte 1, so the length is tested
// before 11 bytes are compared.
bool IsLoopIdentifier(const GifByteType* block) {
  return block && block[0] >= 11 &&
         (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
}

// Reads one extension; its sub-blocks after the first are skipped.
void ReadExtension(GifFileType* gif, TPendingExtensions& pending, bool& loops, const std::string& path) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) throw TPictureError("GIF file cannot be decoded: " + path);
  // A second control block before the same frame overwrites the first.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
      DGifExtensionToGCB(block[0], block + 1, &pending.Control) == GIF_OK)
    pending.HasControl = true;
  // The identifier alone sets the flag; the repeat count lies in a later sub-block, which the loop
  // below passes over.
  if (code == APPLICATION_EXT_FUNC_CODE && IsLoopIdentifier(block)) loops = true;
  // giflib sets block to null after the last sub-block. All must be consumed, or the next record
  // would be read from the middle of this extension.
  while (block) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) throw TPictureError("GIF file cannot be decoded: " + path);
  }
}

// Reads one frame's indices, rows top down whether stored interlaced or not. Frames together may
// hold no more pixels than the file's bytes can code, checked before each is allocated.
TGifFrameData ReadFrame(GifFileType* gif, TGifFrameBudget& budget, const std::string& path) {
  if (DGifGetImageDesc(gif) != GIF_OK) throw TPictureError("GIF file cannot be decoded: " + path);
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0) throw TPictureError("GIF frame of no size: " + path);
  // Widened before multiplying, since 65535 * 65535 does not fit a 32-bit int.
  const uint64_t pixels = uint64_t(d.Width) * uint64_t(d.Height);
  budget.Take(pixels);
  // A frame's indices mean nothing without a colour table: the file is damaged.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) throw TPictureError("GIF frame without colours: " + path);
  TGifFrameData frame;
  // Right and bottom are exclusive: left 10 and width 20 give right 30.
  frame.Rect = TRect{d.Left, d.Top, d.Left + d.Width, d.Top + d.Height};
  frame.Palette = PaletteOf(map);
  frame.Indices.resize(size_t(pixels));
  // giflib hands out rows in the order they are stored; y only says where the row lands, so the
  // calls must follow the file's order.
  auto readRow = [&](int32_t y) {
    if (DGifGetLine(gif, frame.Indices.data() + size_t(y) * size_t(d.Width), d.Width) != GIF_OK)
      throw TPictureError("GIF file cannot be decoded: " + path);
  };
  if (d.Interlace) {
    // Of 10 rows, the passes fill 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9, so each
    // row is filled once.
    static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int32_t y = kStart[pass]; y < d.Height; y += kStep[pass]) readRow(y);
  } else {
    for (int32_t y = 0; y < d.Height; ++y) readRow(y);
  }
  return frame;
}

}  // namespace

TGifData DecodeGif(const std::string& path) {
  int error = 0;
  std::unique_ptr<GifFileType, TGifCloser> file(DGifOpenFileName(path.c_str(), &error));
  if (!file) throw TPictureError("not a GIF file: " + path);
  GifFileType* gif = file.get();
  if (gif->SWidth <= 0 || gif->SHeight <= 0) throw TPictureError("GIF screen size out of range: " + path);
  if (uint64_t(gif->SWidth) * uint64_t(gif->SHeight) > PictureLimit())
    throw TooLargeError("GIF", uint64_t(gif->SWidth), uint64_t(gif->SHeight), PictureLimit());
  TGifFrameBudget budget(PictureFileBytes(path), path);
  TGifData data;
  data.Width = gif->SWidth;
  data.Height = gif->SHeight;
  data.Palette = PaletteOf(gif->SColorMap);
  data.BackgroundIndex = gif->SBackGroundColor;
  TPendingExtensions pending;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) != GIF_OK) throw TPictureError("GIF file cannot be decoded: " + path);
    // The terminator is the only way out without an exception: a file that breaks off after whole
    // frames fails in the record read above.
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      ReadExtension(gif, pending, data.Loops, path);
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      TGifFrameData frame = ReadFrame(gif, budget, path);
      if (pending.HasControl) {
        const GraphicsControlBlock& gcb = pending.Control;
        // The reserved codes 4 to 7 leave the frame in place, as no disposal does.
        frame.Disposal = gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? TGifDisposal(gcb.DisposalMode)
                                                                        : TGifDisposal::Unspecified;
        // -1 means no transparent index, as 0 is a valid one.
        frame.Transparent = gcb.TransparentColor == NO_TRANSPARENT_COLOR ? -1 : gcb.TransparentColor;
        // GIF counts delays in hundredths of a second: 5 becomes 50 ms.
        frame.Delay = gcb.DelayTime * 10;
      }
      // A control block serves one frame only; without this reset, later frames would inherit its
      // delay and transparency.
      pending = TPendingExtensions{};
      data.Frames.push_back(std::move(frame));
    } else {
      throw TPictureError("GIF file cannot be decoded: " + path);
    }
  }
  if (data.Frames.empty()) throw TPictureError("GIF file without frames: " + path);
  return data;
}

}  // namespace saver::codecs
