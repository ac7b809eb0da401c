#pragma once
// Pixel memory for a desktop player: bitmaps of a megabyte and more are mapped on their own and
// asked to be backed by huge pages where the system offers them (transparent huge pages in
// "madvise" mode, the default of many distributions). A full-screen bitmap then costs four or
// five page faults instead of two thousand, and its zeroing is the kernel's; most of the time
// from launch to the first picture went into those faults. Smaller bitmaps stay on the heap.
#include "draw/pixel_memory.h"

namespace saver {

class TLargePageMemory final : public IPixelMemory {
 public:
  void* Allocate(size_t bytes) override;
  void Free(void* memory, size_t bytes) override;

  // Sizes from this one up are mapped on their own.
  static constexpr size_t kMappedFrom = size_t(1) << 20;
};

}  // namespace saver
