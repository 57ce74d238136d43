#pragma once
// A song's text: a path, a title, a tag. Short texts sit inside the record,
// longer ones in heap room of their own, and a listing read from a large
// answer hands out texts kept in its TextArena, so that the texts of 100,000
// songs fill a few huge pages instead of taking a heap allocation each.
//
// A copy or a move always owns its bytes (a move steals only heap room), so
// a text points into an arena only inside the listing that holds the arena.
// The bytes always end in a NUL.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace velmo::records {

class Text {
 public:
  Text() noexcept { local_[0] = '\0'; }
  Text(std::string_view text) : Text() { replace(text); }
  Text(const std::string& text) : Text(std::string_view(text)) {}
  Text(const char* text) : Text(std::string_view(text)) {}
  Text(const Text& other) : Text(other.view()) {}
  // Never throws but for want of memory to copy an arena's text, which ends
  // the program as any other failed allocation would.
  Text(Text&& other) noexcept;
  ~Text() { release(); }

  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  Text& operator=(std::string_view text);
  Text& operator=(const std::string& text) { return *this = std::string_view(text); }
  Text& operator=(const char* text) { return *this = std::string_view(text); }

  const char* data() const noexcept { return data_; }
  const char* c_str() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::string_view view() const noexcept { return {data_, size_}; }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }

  bool operator==(const Text& other) const noexcept { return view() == other.view(); }
  bool operator==(std::string_view other) const noexcept { return view() == other; }
  bool operator==(const std::string& other) const noexcept { return view() == other; }
  bool operator==(const char* other) const noexcept { return view() == other; }
  std::strong_ordering operator<=>(const Text& other) const noexcept { return view() <=> other.view(); }
  std::strong_ordering operator<=>(std::string_view other) const noexcept { return view() <=> other; }

 private:
  friend class TextArena;
  static constexpr size_t kLocal = 15;
  static constexpr size_t kBorrowed = SIZE_MAX;  // `capacity_` of a text in an arena

  // Now the text whose bytes (and the NUL after them) an arena keeps.
  void borrow(char* data, size_t size) noexcept;
  bool owns_heap() const noexcept { return data_ != local_ && capacity_ != kBorrowed; }
  void replace(std::string_view text);
  void steal(Text& other) noexcept;
  void release() noexcept;

  char* data_ = local_;
  size_t size_ = 0;
  union {
    size_t capacity_;  // heap room, past `local_`: bytes before the NUL; kBorrowed in an arena
    char local_[kLocal + 1];
  };
};

// For test failures.
void PrintTo(const Text& text, std::ostream* out);

}  // namespace velmo::records
