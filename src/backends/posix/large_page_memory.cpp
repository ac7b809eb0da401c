/*
 * Hands out zeroed pixel memory, from the heap for small sizes and from an anonymous mapping of
 * its own for large ones.
 */
#include "backends/posix/large_page_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace saver {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kAlignment = 64;

// Rounds up to whole huge pages: 3 MiB becomes 4 MiB.
size_t MappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* TLargePageMemory::Allocate(size_t bytes) {
  if (bytes < kMappedFrom) {
    const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    void* memory = std::aligned_alloc(kAlignment, rounded);
    if (memory) std::memset(memory, 0, rounded);
    return memory;
  }
  // Mapped one huge page larger, then trimmed to start on a huge-page boundary: only aligned
  // huge pages can back the range.
  const size_t size = MappedSize(bytes);
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // With start at 5 MiB and size 4 MiB, aligned is 6 MiB: 1 MiB is unmapped in front and 1 MiB
  // behind, leaving 6 to 10 MiB.
  const uintptr_t start = uintptr_t(raw), aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = aligned + size, rawEnd = start + size + kHugePage;
  if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void TLargePageMemory::Free(void* memory, size_t bytes) {
  if (!memory) return;
  // The size alone tells heap from mapping, so bytes must be what Allocate was given.
  if (bytes < kMappedFrom) std::free(memory);
  else munmap(memory, MappedSize(bytes));
}

}  // namespace saver
