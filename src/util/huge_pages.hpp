#pragma once
// Large buffers filled at once (a listing's song records, a file read
// whole): each 4 KiB page costs a fault on first touch, which on some
// machines weighs more than the filling itself.
#include <cstddef>
#include <vector>

namespace velmo {

inline constexpr size_t kHugePage = size_t{2} << 20;

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages, one fault each; a hint, without effect where refused.
// The huge pages at either end are included where only the buffer's first
// or last 4 KiB page shares them, as in a mapping of its own.
void prefer_huge_pages(void* data, size_t bytes);

// The number of items, at least `items`, whose room the C library takes as
// a mapping of whole huge pages: the kernel places a mapping of that length
// on a huge page boundary, so that no part of it is left to small pages.
size_t huge_page_capacity(size_t items, size_t item_bytes);

// Room for `more` items after those `items` holds, on huge pages.
template <class T>
void reserve_on_huge_pages(std::vector<T>& items, size_t more) {
  items.reserve(huge_page_capacity(items.size() + more, sizeof(T)));
  prefer_huge_pages(items.data() + items.size(), (items.capacity() - items.size()) * sizeof(T));
}

}  // namespace velmo
