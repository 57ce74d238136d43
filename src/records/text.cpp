/*
 * Keeps a text's bytes in one of three places: inside the object, in heap room or in an arena.
 * Assignments go through replace(), except that a move from a heap text steals its room.
 * `capacity_` and `local_` share storage, so the order of reads and writes matters here.
 */
#include "records/text.hpp"

#include <ostream>
#include <string>

namespace velmo::records {

void Text::borrow(char* data, size_t size) noexcept {
  release();
  data_ = data;
  size_ = size;
  capacity_ = kBorrowed;
}

Text::Text(Text&& other) noexcept : Text() {
  if (other.owns_heap())
    steal(other);
  else
    replace(other.view());
}

Text& Text::operator=(const Text& other) {
  if (this != &other) replace(other.view());
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this == &other) return *this;
  if (other.owns_heap()) {
    release();
    steal(other);
  } else {
    replace(other.view());
  }
  return *this;
}

Text& Text::operator=(std::string_view text) {
  replace(text);
  return *this;
}

// `text` may lie inside this text's own bytes.
void Text::replace(std::string_view text) {
  using Bytes = std::char_traits<char>;  // unlike memcpy, fine with no bytes at no address
  const size_t size = text.size();
  // Heap room is reused even for a short text, and move() copes with overlapping bytes.
  if (owns_heap() && size <= capacity_) {
    Bytes::move(data_, text.data(), size);
  } else if (size <= kLocal) {
    // The detour is needed because release() still reads `capacity_`, which writing `local_` would
    // overwrite, and may free the room `text` lies in.
    char copy[kLocal];
    Bytes::copy(copy, text.data(), size);
    release();
    data_ = local_;
    Bytes::copy(local_, copy, size);
  } else {
    // Allocated and filled before the release, as `text` may point into the old room.
    char* room = new char[size + 1];
    Bytes::copy(room, text.data(), size);
    release();
    data_ = room;
    capacity_ = size;
  }
  data_[size] = '\0';
  size_ = size;
}

void Text::steal(Text& other) noexcept {
  data_ = other.data_;
  size_ = other.size_;
  capacity_ = other.capacity_;
  // Points `other` back at itself, so that its destructor doesn't free the stolen room.
  other.data_ = other.local_;
  other.size_ = 0;
  other.local_[0] = '\0';
}

// Leaves `data_` as it was, so callers must set it anew at once.
void Text::release() noexcept {
  if (owns_heap()) delete[] data_;
}

void PrintTo(const Text& text, std::ostream* out) { *out << '"' << text.view() << '"'; }

}  // namespace velmo::records
