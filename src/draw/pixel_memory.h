#pragma once
// Where pixels live. Every bitmap's pixels come from one provider: by default the C heap; a back
// end may install its own once at start-up, before any bitmap exists (the Linux one maps large
// bitmaps with huge pages, so that a full-screen bitmap costs a handful of page faults instead of
// thousands). Memory given out is zeroed.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace saver {

class IPixelMemory {
 public:
  virtual ~IPixelMemory() = default;
  // `bytes` of zeroed memory aligned for any pixel kernel (64 bytes), or null when there is none.
  virtual void* Allocate(size_t bytes) = 0;
  // Gives back what Allocate gave for the same `bytes`.
  virtual void Free(void* memory, size_t bytes) = 0;
};

// The C heap, the provider until another is installed.
IPixelMemory& HeapPixelMemory();

// Keeps freed blocks of `minBytes` and more for reuse instead of giving them back to `source`.
// A show makes the same full-screen bitmaps for every item (the frame, the decoded picture, the
// transition's pictures); fresh memory costs page faults and the system's zeroing on first touch
// (a few hundred MB/s in virtual machines), a kept block one memset. A block is reused for a
// request of its own size only (full-screen bitmaps are all alike); at most `maxBlocks` blocks and
// `maxBytes` bytes are kept, the least recently freed going back first. Safe from any thread.
class TPixelBlockCache final : public IPixelMemory {
 public:
  TPixelBlockCache(IPixelMemory& source, size_t minBytes, size_t maxBlocks, size_t maxBytes);
  ~TPixelBlockCache() override;
  TPixelBlockCache(const TPixelBlockCache&) = delete;
  TPixelBlockCache& operator=(const TPixelBlockCache&) = delete;

  void* Allocate(size_t bytes) override;
  void Free(void* memory, size_t bytes) override;

  // How many blocks of `minBytes` and more, and how many of their bytes, came from the source:
  // memory touched for the first time.
  uint64_t FreshBlocks() const;
  uint64_t FreshBytes() const;
  // Blocks and bytes kept now.
  size_t KeptBlocks() const;
  size_t KeptBytes() const;
  // Gives every kept block back to the source.
  void Trim();

 private:
  struct TKept {
    void* Memory;
    size_t Bytes;
  };
  IPixelMemory& FSource;
  const size_t FMinBytes, FMaxBlocks, FMaxBytes;
  mutable std::mutex FLock;
  std::vector<TKept> FKept;  // least recently freed first; guarded by FLock
  size_t FKeptBytes = 0;     // guarded by FLock
  uint64_t FFreshBlocks = 0, FFreshBytes = 0;  // guarded by FLock
};

// What a player keeps: blocks of a megabyte and more, enough for a transition's pictures and the
// next frame up to a 3840 x 2160 screen.
inline constexpr size_t kPlayerCachedFrom = size_t(1) << 20;
inline constexpr size_t kPlayerCachedBlocks = 4;
inline constexpr size_t kPlayerCachedBytes = size_t(160) << 20;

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
  // A block over `count` elements at `data` that another owner keeps (never freed here, valid as
  // long as that owner keeps it). Copies of it have memory of their own.
  static TPixelBlock External(T* data, size_t count);
  bool IsExternal() const { return FData && !FOwner; }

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
  IPixelMemory* FOwner = nullptr;  // the provider it came from; none for an external block
};

}  // namespace saver
