// One picture reader on arbitrary bytes, as the player uses it: the size from the header, the
// whole picture, the picture reduced for a 1920 x 1080 screen and, for GIFs, every frame of the
// animation composed in order. Each must end in a picture or a TPictureError.
#include <cstddef>
#include <cstdint>

#include "backends/codecs/library_decoders.h"
#include "fuzz_support.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_reader.h"

#ifndef SAVER_FUZZ_EXTENSION
#error "SAVER_FUZZ_EXTENSION names the reader"
#endif

namespace {

void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  saver::SetPictureDecoders(&saver::kLibraryPictureDecoders);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  const std::string path = fuzz::WriteInput(data, size, "input." SAVER_FUZZ_EXTENSION);
  TPictureSize declared;
  bool headerRead = false;
  try {
    declared = ReadPictureSize(path);
    headerRead = true;
  } catch (const TPictureError&) {
  }
  try {
    const TBitmap32 picture = LoadPicture(path);
    // A decoded picture has the size its header declares.
    Expect(headerRead && picture.Width() == declared.Width && picture.Height() == declared.Height);
  } catch (const TPictureError&) {
  }
  try {
    TPictureSize full;
    const TBitmap32 picture = LoadPictureForTarget(path, 1920, 1080, full);
    Expect(!picture.Empty() && full.Width == declared.Width && full.Height == declared.Height);
  } catch (const TPictureError&) {
  }
  if (std::string_view(SAVER_FUZZ_EXTENSION) == "gif") {
    try {
      TGifAnimation gif(path);
      for (int32_t i = 0; i < gif.FrameCount(); ++i) {
        const TBitmap32 frame = gif.Frame(i);
        Expect(frame.Width() == gif.Width() && frame.Height() == gif.Height());
        gif.Delay(i);
        gif.TransparentColor(i);
      }
    } catch (const TPictureError&) {
    }
  }
  return 0;
}
