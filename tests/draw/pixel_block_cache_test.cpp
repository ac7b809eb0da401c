// The cache of freed pixel blocks: what it keeps, what it gives back, and that a kept block is
// handed out zeroed, to one owner at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/pixel_memory.h"

namespace saver {
namespace {

// A source that records what it hands out and what comes back.
class TRecordingMemory final : public IPixelMemory {
 public:
  void* Allocate(size_t bytes) override {
    void* memory = HeapPixelMemory().Allocate(bytes);
    Live[memory] = bytes;
    ++Allocations;
    return memory;
  }
  void Free(void* memory, size_t bytes) override {
    EXPECT_EQ(Live.count(memory), 1u);
    EXPECT_EQ(Live[memory], bytes);
    Live.erase(memory);
    HeapPixelMemory().Free(memory, bytes);
  }
  std::map<void*, size_t> Live;
  int Allocations = 0;
};

constexpr size_t kFrom = 4096;

TEST(PixelBlockCache, ReusesAFreedBlockOfTheSameSizeZeroed) {
  TRecordingMemory source;
  TPixelBlockCache cache(source, kFrom, 4, 1 << 20);
  auto* first = static_cast<uint8_t*>(cache.Allocate(10000));
  std::memset(first, 0x5A, 10000);
  cache.Free(first, 10000);
  EXPECT_EQ(cache.KeptBlocks(), 1u);
  EXPECT_EQ(source.Live.size(), 1u);  // kept, not given back

  auto* again = static_cast<uint8_t*>(cache.Allocate(10000));
  EXPECT_EQ(again, first);
  size_t nonZero = 0;
  for (size_t i = 0; i < 10000; ++i) nonZero += again[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  EXPECT_EQ(source.Allocations, 1);
  EXPECT_EQ(cache.FreshBlocks(), 1u);
  EXPECT_EQ(cache.FreshBytes(), 10000u);

  // Another size is the source's business.
  void* other = cache.Allocate(20000);
  EXPECT_NE(other, first);
  EXPECT_EQ(source.Allocations, 2);
  EXPECT_EQ(cache.FreshBlocks(), 2u);
  cache.Free(again, 10000);
  cache.Free(other, 20000);
  cache.Trim();
  EXPECT_TRUE(source.Live.empty());
}

TEST(PixelBlockCache, SmallBlocksPassStraightThrough) {
  TRecordingMemory source;
  TPixelBlockCache cache(source, kFrom, 4, 1 << 20);
  void* small = cache.Allocate(kFrom - 1);
  cache.Free(small, kFrom - 1);
  EXPECT_EQ(cache.KeptBlocks(), 0u);
  EXPECT_TRUE(source.Live.empty());
  EXPECT_EQ(cache.FreshBlocks(), 0u);
}

TEST(PixelBlockCache, KeepsAtMostItsBlocksAndBytesGivingTheOldestBack) {
  struct TCase {
    size_t MaxBlocks, MaxBytes, Kept;
  };
  for (const TCase c : {TCase{2, 1 << 20, 2}, TCase{8, 3 * 5000, 3}, TCase{0, 1 << 20, 0}, TCase{8, 4999, 0}}) {
    TRecordingMemory source;
    std::vector<void*> blocks;
    {
      TPixelBlockCache cache(source, kFrom, c.MaxBlocks, c.MaxBytes);
      for (int i = 0; i < 5; ++i) blocks.push_back(cache.Allocate(5000));
      for (void* block : blocks) cache.Free(block, 5000);
      EXPECT_EQ(cache.KeptBlocks(), c.Kept) << c.MaxBlocks << " " << c.MaxBytes;
      EXPECT_EQ(cache.KeptBytes(), c.Kept * 5000);
      EXPECT_EQ(source.Live.size(), c.Kept);
      // The ones kept are the last freed.
      for (size_t i = 0; i < c.Kept; ++i) EXPECT_EQ(source.Live.count(blocks[blocks.size() - 1 - i]), 1u);
    }
    // Whatever was kept goes back with the cache.
    EXPECT_TRUE(source.Live.empty());
  }
}

TEST(PixelBlockCache, FullScreenBitmapsComeBackFromItWithoutFreshMemory) {
  TRecordingMemory source;
  TPixelBlockCache cache(source, kPlayerCachedFrom, kPlayerCachedBlocks, kPlayerCachedBytes);
  SetPixelMemory(&cache);
  {
    // An item's frame, its copy and a transition's pictures, three times over.
    for (int item = 0; item < 3; ++item) {
      TBitmap32 frame(1920, 1080);
      frame.Clear(0xFF102030u);
      TBitmap32 retained = frame;
      TBitmap32 old(1920, 1080), work(1920, 1080);
      EXPECT_EQ(old.Pixel(1919, 1079), 0u);
      EXPECT_EQ(work.Pixel(0, 0), 0u);
    }
  }
  EXPECT_EQ(cache.FreshBlocks(), 4u);
  SetPixelMemory(nullptr);
}

TEST(PixelBlockCache, EachBlockHasOneOwnerAtATimeAcrossThreads) {
  TRecordingMemory source;
  std::mutex sourceLock;
  // The recording source is not itself thread-safe: the cache calls it from both threads.
  class TLockedMemory final : public IPixelMemory {
   public:
    TLockedMemory(IPixelMemory& inner, std::mutex& lock) : FInner(inner), FLock(lock) {}
    void* Allocate(size_t bytes) override {
      std::lock_guard<std::mutex> guard(FLock);
      return FInner.Allocate(bytes);
    }
    void Free(void* memory, size_t bytes) override {
      std::lock_guard<std::mutex> guard(FLock);
      FInner.Free(memory, bytes);
    }

   private:
    IPixelMemory& FInner;
    std::mutex& FLock;
  } locked(source, sourceLock);
  TPixelBlockCache cache(locked, kFrom, 3, 1 << 20);
  std::atomic<int> faults{0};
  auto run = [&](uint8_t mark) {
    for (int i = 0; i < 300; ++i) {
      auto* block = static_cast<uint8_t*>(cache.Allocate(8192));
      if (block[0] != 0 || block[8191] != 0) ++faults;
      std::memset(block, mark, 8192);
      std::this_thread::yield();
      if (block[0] != mark || block[8191] != mark) ++faults;
      cache.Free(block, 8192);
    }
  };
  std::thread other(run, uint8_t(1));
  run(2);
  other.join();
  EXPECT_EQ(faults.load(), 0);
  cache.Trim();
  EXPECT_TRUE(source.Live.empty());
}

}  // namespace
}  // namespace saver
