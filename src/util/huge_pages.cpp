#include "util/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace velmo {

namespace {

constexpr size_t kSmallPage = size_t{4} << 10;
// What the C library keeps of a mapping before the room it hands out (16
// bytes here), with a margin; under a small page.
constexpr size_t kMallocHeader = 64;
// MADV_COLLAPSE, which the C library's headers may not name yet.
constexpr int kCollapse = 25;

}  // namespace

// A huge page that starts in the buffer's first small page or ends in its
// last is advised too: where the buffer is a mapping of its own (a large
// allocation of the C library) that page lies wholly inside it; elsewhere
// the hint reaches only neighbouring heap memory.
void prefer_huge_pages(void* data, size_t bytes) {
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t end = start + bytes;
  const uintptr_t head = start % kHugePage;
  const uintptr_t first = head < kSmallPage ? start - head : start - head + kHugePage;
  const uintptr_t tail = (kHugePage - end % kHugePage) % kHugePage;
  const uintptr_t last = tail < kSmallPage ? end + tail : end - end % kHugePage;
  if (last <= first) return;
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  // The C library wrote its own record at the start of the mapping already,
  // which leaves that first huge page to small ones unless it is gathered
  // into one now.
  if (head != 0 && first < start) (void)::madvise(reinterpret_cast<void*>(first), kHugePage, kCollapse);
}

size_t huge_page_capacity(size_t items, size_t item_bytes) {
  if (item_bytes == 0 || item_bytes >= kSmallPage || items * item_bytes < kHugePage) return items;
  const size_t pages = (items * item_bytes + kMallocHeader + kHugePage - 1) / kHugePage;
  return (pages * kHugePage - kMallocHeader) / item_bytes;
}

}  // namespace velmo
