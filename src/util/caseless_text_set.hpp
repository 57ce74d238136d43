#pragma once
// A set of texts compared as their lower_case forms compare, for the large
// sets of known paths a listing checks against. An ASCII text is kept as a
// view of the caller's text and folded as it is hashed or compared, so a
// library of ASCII paths costs no lower-cased copy and no allocation a path.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class CaselessTextSet {
 public:
  // Room for `count` texts without regrowing the table.
  void reserve(size_t count);
  // The text an ASCII `text` views must outlive the set (or its next insert).
  void insert(std::string_view text);
  bool contains(std::string_view text) const;
  size_t size() const { return texts_.size(); }

 private:
  // Every entry is either ASCII or a lower_case form, so folding the ASCII
  // capitals of either gives its lower_case form.
  size_t find_slot(std::string_view folded_form, uint64_t hash) const;
  void grow(size_t slots);

  std::vector<std::string_view> texts_;
  std::vector<uint64_t> hashes_;
  std::deque<std::string> lowered_;  // the lower_case forms of non-ASCII texts, at fixed addresses
  std::vector<uint32_t> slots_;      // index + 1 into texts_; 0 for a free slot
};

}  // namespace velmo
