/*
 * Packs long texts one after another into large blocks and lends them to Text objects. Blocks are
 * freed only with the arena, so a lent text never moves.
 */
#include "records/text_arena.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "util/huge_pages.hpp"

namespace velmo::records {

namespace {

constexpr size_t kSmallestBlock = size_t{64} << 10;

}  // namespace

// Blocks come from malloc or aligned_alloc, which both pair with free.
void TextArena::Free::operator()(char* block) const { std::free(block); }

TextArena::TextArena(size_t expected_bytes) { add_block(std::max(expected_bytes, kSmallestBlock)); }

void TextArena::keep(std::string_view text, Text& out) {
  if (text.size() <= Text::kLocal) {
    out = text;
    return;
  }
  const size_t bytes = text.size() + 1;
  // A new block is at least as large as all bytes kept so far, so the number of blocks grows
  // slowly. What was left of the old block stays unused.
  if (bytes > left_) add_block(std::max({bytes, kept_, kSmallestBlock}));
  char* at = next_;
  std::char_traits<char>::copy(at, text.data(), text.size());
  at[text.size()] = '\0';
  next_ += bytes;
  left_ -= bytes;
  kept_ += bytes;
  out.borrow(at, text.size());
}

// A block of whole huge pages where it is large enough to hold one; only
// the pages its texts touch take memory.
void TextArena::add_block(size_t at_least) {
  const bool huge = at_least >= kHugePage;
  // Rounded up because aligned_alloc wants a multiple of the alignment: with 2 MiB pages, 5 MiB
  // becomes 6 MiB.
  const size_t size = huge ? (at_least + kHugePage - 1) / kHugePage * kHugePage : at_least;
  auto* block = static_cast<char*>(huge ? std::aligned_alloc(kHugePage, size) : std::malloc(size));
  if (!block) throw std::bad_alloc();
  if (huge) prefer_huge_pages(block, size);
  blocks_.emplace_back(block);
  next_ = block;
  left_ = size;
}

}  // namespace velmo::records
