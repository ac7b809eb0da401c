/*
 * Hands out zeroed, aligned pixel memory through a replaceable provider, the heap by default. A
 * TPixelBlock takes its memory from the provider in use and remembers it, so the memory goes back
 * there even if another is installed meanwhile. TPixelBlockCache wraps a provider and keeps freed
 * blocks; its lock guards the list and counters, while zeroing and calls to the source run outside
 * it.
 */
#include "draw/pixel_memory.h"

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>

#include "draw/types.h"

namespace saver {

namespace {

constexpr size_t kAlignment = 64;

class THeapPixelMemory final : public IPixelMemory {
 public:
  void* Allocate(size_t bytes) override {
    // Gives null on failure, which TPixelBlock turns into bad_alloc. Memory from aligned new must
    // go back through delete with the same alignment, as in Free.
    void* memory = ::operator new(bytes, std::align_val_t(kAlignment), std::nothrow);
    if (memory) std::memset(memory, 0, bytes);
    return memory;
  }
  void Free(void* memory, size_t) override { ::operator delete(memory, std::align_val_t(kAlignment)); }
};

THeapPixelMemory gHeap;
IPixelMemory* gProvider = &gHeap;

}  // namespace

IPixelMemory& HeapPixelMemory() { return gHeap; }

IPixelMemory& PixelMemory() { return *gProvider; }

TPixelBlockCache::TPixelBlockCache(IPixelMemory& source, size_t minBytes, size_t maxBlocks, size_t maxBytes)
    : FSource(source), FMinBytes(minBytes), FMaxBlocks(maxBlocks), FMaxBytes(maxBytes) {}

TPixelBlockCache::~TPixelBlockCache() { Trim(); }

void* TPixelBlockCache::Allocate(size_t bytes) {
  if (bytes < FMinBytes) return FSource.Allocate(bytes);
  void* reused = nullptr;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // The most recently freed block of this size: the likeliest to be still in the caches.
    for (size_t i = FKept.size(); i-- > 0;) {
      // Sizes must match exactly, because the size given at Free is the one handed on to the
      // source.
      if (FKept[i].Bytes != bytes) continue;
      reused = FKept[i].Memory;
      FKept.erase(FKept.begin() + std::ptrdiff_t(i));
      FKeptBytes -= bytes;
      break;
    }
    if (!reused) {
      ++FFreshBlocks;
      FFreshBytes += bytes;
    }
  }
  if (!reused) return FSource.Allocate(bytes);
  // Zeroed outside the lock: another thread's allocation need not wait for it.
  std::memset(reused, 0, bytes);
  return reused;
}

void TPixelBlockCache::Free(void* memory, size_t bytes) {
  if (!memory) return;
  if (bytes < FMinBytes || bytes > FMaxBytes || FMaxBlocks == 0) {
    FSource.Free(memory, bytes);
    return;
  }
  std::vector<TKept> surplus;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FKept.push_back(TKept{memory, bytes});
    FKeptBytes += bytes;
    size_t drop = 0;
    // Drops from the oldest end: with FMaxBlocks 4, a fifth block makes drop 1. The new block fits
    // both limits by itself, since larger ones were turned away above, so the loop stops before
    // reaching it.
    while (FKept.size() - drop > FMaxBlocks || FKeptBytes > FMaxBytes) {
      FKeptBytes -= FKept[drop].Bytes;
      surplus.push_back(FKept[drop++]);
    }
    FKept.erase(FKept.begin(), FKept.begin() + std::ptrdiff_t(drop));
  }
  for (const TKept& kept : surplus) FSource.Free(kept.Memory, kept.Bytes);
}

uint64_t TPixelBlockCache::FreshBlocks() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FFreshBlocks;
}

uint64_t TPixelBlockCache::FreshBytes() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FFreshBytes;
}

size_t TPixelBlockCache::KeptBlocks() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FKept.size();
}

size_t TPixelBlockCache::KeptBytes() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FKeptBytes;
}

void TPixelBlockCache::Trim() {
  std::vector<TKept> kept;
  {
    std::lock_guard<std::mutex> lock(FLock);
    kept.swap(FKept);
    FKeptBytes = 0;
  }
  for (const TKept& block : kept) FSource.Free(block.Memory, block.Bytes);
}

void SetPixelMemory(IPixelMemory* memory) { gProvider = memory ? memory : &gHeap; }

template <class T>
TPixelBlock<T>::TPixelBlock(size_t count) {
  if (count == 0) return;
  // Without this the product could wrap to a small size and the block would claim more pixels than
  // it has.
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
  // The new memory is allocated before the old is released, so a failed allocation leaves the
  // target unchanged. With equal counts the existing memory is overwritten in place, even in an
  // external block.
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
TPixelBlock<T> TPixelBlock<T>::External(T* data, size_t count) {
  // FOwner stays null, which makes Release leave the memory alone.
  TPixelBlock block;
  if (data && count) {
    block.FData = data;
    block.FCount = count;
  }
  return block;
}

template <class T>
void TPixelBlock<T>::Release() {
  if (FData && FOwner) FOwner->Free(FData, FCount * sizeof(T));
  FData = nullptr;
  FCount = 0;
}

// The members are defined here and not in the header, so another pixel type needs its own
// instantiation line.
template class TPixelBlock<TColor32>;

}  // namespace saver
