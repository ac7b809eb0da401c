#include "pictures/picture_decoders.h"

#include <atomic>

namespace saver {

namespace {

// Installed once at start-up; read from whichever thread loads a picture.
std::atomic<const TPictureDecoders*> gDecoders{nullptr};

}  // namespace

const TPictureDecoders& PictureDecoders() {
  const TPictureDecoders* decoders = gDecoders.load(std::memory_order_acquire);
  if (!decoders) throw TPictureError("no picture decoders installed");
  return *decoders;
}

void SetPictureDecoders(const TPictureDecoders* decoders) { gDecoders.store(decoders, std::memory_order_release); }

}  // namespace saver
