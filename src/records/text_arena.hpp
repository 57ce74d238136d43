#pragma once
// Room for the long texts of one listing, taken in a few large blocks that
// the kernel may back with huge pages: one fault per 2 MiB instead of one
// per 4 KiB, which on some machines weighs more than reading the listing.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "records/text.hpp"

namespace velmo::records {

class TextArena {
 public:
  // `expected_bytes`: how much the texts may take in all, for the first
  // block (a listing's own length bounds its texts).
  explicit TextArena(size_t expected_bytes);
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // `out` set to `text`: a short one inside it, a longer one kept here and
  // valid as long as this arena.
  void keep(std::string_view text, Text& out);

  // The bytes kept so far, NULs included.
  size_t bytes() const { return kept_; }

 private:
  struct Free {
    void operator()(char* block) const;
  };
  void add_block(size_t at_least);

  std::vector<std::unique_ptr<char[], Free>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
  size_t kept_ = 0;
};

}  // namespace velmo::records
