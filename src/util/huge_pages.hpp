#pragma once
// Large buffers filled at once (a listing's song records, a file read
// whole): each 4 KiB page costs a fault on first touch, which on some
// machines weighs more than the filling itself.
#include <cstddef>

namespace velmo {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages, one fault each; a hint, without effect where refused.
void prefer_huge_pages(void* data, size_t bytes);

}  // namespace velmo
