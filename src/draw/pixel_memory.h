#pragma once
// Where pixels live. Every bitmap's pixels come from one provider: by default the C heap; a back
// end may install its own once at start-up, before any bitmap exists (the Linux one maps large
// bitmaps with huge pages, so that a full-screen bitmap costs a handful of page faults instead of
// thousands). Memory given out is zeroed.
#include <cstddef>

namespace saver {

class IPixelMemory {
 public:
  virtual ~IPixelMemory() = default;
  // `bytes` of zeroed memory aligned for any pixel kernel (64 bytes), or null when there is none.
  virtual void* Allocate(size_t bytes) = 0;
  // Gives back what Allocate gave for the same `bytes`.
  virtual void Free(void* memory, size_t bytes) = 0;
};

// The provider in use.
IPixelMemory& PixelMemory();
// Installs `memory` (which must outlive every bitmap) as the provider; null restores the heap.
void SetPixelMemory(IPixelMemory* memory);

// A zeroed block of pixels from the provider: what TBitmap32 keeps its pixels in.
template <class T>
class TPixelBlock {
 public:
  TPixelBlock() = default;
  explicit TPixelBlock(size_t count);
  ~TPixelBlock() { Release(); }
  TPixelBlock(const TPixelBlock& other);
  TPixelBlock& operator=(const TPixelBlock& other);
  TPixelBlock(TPixelBlock&& other) noexcept : FData(other.FData), FCount(other.FCount), FOwner(other.FOwner) {
    other.FData = nullptr;
    other.FCount = 0;
  }
  TPixelBlock& operator=(TPixelBlock&& other) noexcept;

  T* data() { return FData; }
  const T* data() const { return FData; }
  size_t size() const { return FCount; }
  T* begin() { return FData; }
  T* end() { return FData + FCount; }
  const T* begin() const { return FData; }
  const T* end() const { return FData + FCount; }

 private:
  void Release();
  T* FData = nullptr;
  size_t FCount = 0;
  IPixelMemory* FOwner = nullptr;  // the provider it came from
};

}  // namespace saver
