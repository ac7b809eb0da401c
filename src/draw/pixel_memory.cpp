#include "draw/pixel_memory.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "draw/types.h"

namespace saver {

namespace {

constexpr size_t kAlignment = 64;

class THeapPixelMemory final : public IPixelMemory {
 public:
  void* Allocate(size_t bytes) override {
    void* memory = ::operator new(bytes, std::align_val_t(kAlignment), std::nothrow);
    if (memory) std::memset(memory, 0, bytes);
    return memory;
  }
  void Free(void* memory, size_t) override { ::operator delete(memory, std::align_val_t(kAlignment)); }
};

THeapPixelMemory gHeap;
IPixelMemory* gProvider = &gHeap;

}  // namespace

IPixelMemory& PixelMemory() { return *gProvider; }

void SetPixelMemory(IPixelMemory* memory) { gProvider = memory ? memory : &gHeap; }

template <class T>
TPixelBlock<T>::TPixelBlock(size_t count) {
  if (count == 0) return;
  if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
  FOwner = &PixelMemory();
  FData = static_cast<T*>(FOwner->Allocate(count * sizeof(T)));
  if (!FData) throw std::bad_alloc();
  FCount = count;
}

template <class T>
TPixelBlock<T>::TPixelBlock(const TPixelBlock& other) : TPixelBlock(other.FCount) {
  if (FCount) std::memcpy(FData, other.FData, FCount * sizeof(T));
}

template <class T>
TPixelBlock<T>& TPixelBlock<T>::operator=(const TPixelBlock& other) {
  if (this == &other) return *this;
  if (FCount != other.FCount) *this = TPixelBlock(other.FCount);
  if (FCount) std::memcpy(FData, other.FData, FCount * sizeof(T));
  return *this;
}

template <class T>
TPixelBlock<T>& TPixelBlock<T>::operator=(TPixelBlock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  FData = other.FData;
  FCount = other.FCount;
  FOwner = other.FOwner;
  other.FData = nullptr;
  other.FCount = 0;
  return *this;
}

template <class T>
void TPixelBlock<T>::Release() {
  if (FData) FOwner->Free(FData, FCount * sizeof(T));
  FData = nullptr;
  FCount = 0;
}

template class TPixelBlock<TColor32>;

}  // namespace saver
