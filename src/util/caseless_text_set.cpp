/*
 * An open-addressing hash table over texts compared without regard to case. `texts_` and `hashes_`
 * run in parallel, and `slots_` refers to them by index plus one. Insertion grows the table before
 * it looks for a slot, which keeps the slot count a power of two and at least half the slots free;
 * find_slot needs both.
 */
#include "util/caseless_text_set.hpp"

#include <bit>

#include "util/text.hpp"

namespace velmo {

namespace {

// Bytes outside A to Z pass unchanged, so multi-byte characters stay whole.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the folded bytes.
uint64_t folded_hash(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(fold(c))) * 0x100000001b3ull;
  return hash;
}

}  // namespace

void CaselessTextSet::reserve(size_t count) {
  texts_.reserve(count);
  hashes_.reserve(count);
  // At most half full, so that a miss ends within a few slots.
  const size_t slots = std::bit_ceil(std::max<size_t>(16, count * 2));
  if (slots > slots_.size()) grow(slots);
}

// Returns the slot that holds the text, or the free slot where it would go. The mask wraps the
// search: with 16 slots, slot 15 is followed by slot 0. A free slot must exist or a miss would not
// end.
size_t CaselessTextSet::find_slot(std::string_view form, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t at = slots_[slot];
    if (at == 0) return slot;
    if (hashes_[at - 1] == hash && equals_ascii_nocase(texts_[at - 1], form)) return slot;
  }
}

void CaselessTextSet::grow(size_t slots) {
  slots_.assign(slots, 0);
  const size_t mask = slots - 1;
  // The entries are already distinct, so placing them needs the stored hashes and no text
  // comparison.
  for (size_t i = 0; i < texts_.size(); ++i) {
    size_t slot = hashes_[i] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(i + 1);
  }
}

void CaselessTextSet::insert(std::string_view text) {
  // The ninth text finds 16 slots too few (18 > 16) and grows the table to 64.
  if ((texts_.size() + 1) * 2 > slots_.size()) grow(std::bit_ceil(std::max<size_t>(16, (texts_.size() + 1) * 4)));
  const bool ascii = is_ascii(text);
  std::string lowered = ascii ? std::string() : lower_case(text);
  const std::string_view form = ascii ? text : lowered;
  const uint64_t hash = folded_hash(form);
  const size_t slot = find_slot(form, hash);
  // A duplicate is dropped, and the first spelling stays.
  if (slots_[slot] != 0) return;
  texts_.push_back(ascii ? text : std::string_view(lowered_.emplace_back(std::move(lowered))));
  hashes_.push_back(hash);
  slots_[slot] = static_cast<uint32_t>(texts_.size());
}

bool CaselessTextSet::contains(std::string_view text) const {
  // A set that was never filled may have no slots at all, and find_slot would then read outside
  // the table.
  if (texts_.empty()) return false;
  const bool ascii = is_ascii(text);
  const std::string lowered = ascii ? std::string() : lower_case(text);
  const std::string_view form = ascii ? text : lowered;
  return slots_[find_slot(form, folded_hash(form))] != 0;
}

}  // namespace velmo
