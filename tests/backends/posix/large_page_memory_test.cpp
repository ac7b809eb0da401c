// The pixel memory of the desktop player: small and large blocks, zeroed, aligned, writable to
// their last byte, and given back (a bitmap made with it behaves as any other).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "backends/posix/large_page_memory.h"
#include "draw/bitmap32.h"

namespace saver {
namespace {

TEST(LargePageMemory, GivesZeroedAlignedBlocksOfEverySize) {
  TLargePageMemory memory;
  for (size_t bytes : {size_t(4), size_t(1000), TLargePageMemory::kMappedFrom - 4, TLargePageMemory::kMappedFrom,
                       size_t(1920) * 1080 * 4, (size_t(2) << 20) + 4}) {
    auto* block = static_cast<uint8_t*>(memory.Allocate(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(uintptr_t(block) % 64, 0u) << bytes;
    size_t nonZero = 0;
    for (size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
    EXPECT_EQ(nonZero, 0u) << bytes;
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[bytes - 1], 0xA5) << bytes;
    memory.Free(block, bytes);
  }
}

TEST(LargePageMemory, BitmapsMadeWithItKeepTheirPixelsThroughCopiesAndResizes) {
  TLargePageMemory memory;
  SetPixelMemory(&memory);
  {
    TBitmap32 big(1920, 1080);
    EXPECT_EQ(big.Pixel(1919, 1079), 0u);
    big.Clear(0xFF112233u);
    TBitmap32 copy = big;
    EXPECT_TRUE(copy == big);
    copy.SetPixel(5, 5, 0);
    EXPECT_FALSE(copy == big);
    copy.SetSize(1920, 1080);  // the same size: cleared in place
    EXPECT_EQ(copy.Pixel(1000, 500), 0u);
    copy.SetSize(16, 16);  // a small one after a large one
    EXPECT_EQ(copy.Pixel(15, 15), 0u);
    big = TBitmap32();
    EXPECT_TRUE(big.Empty());
  }
  SetPixelMemory(nullptr);
}

}  // namespace
}  // namespace saver
