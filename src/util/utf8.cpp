/*
 * Checks, repairs, counts and cuts UTF-8 held in byte strings. Checking and repairing both walk
 * the text by valid_sequence_length, which applies the strict rules to one character at a time.
 * Counting and cutting only look for bytes that are not continuation bytes, and the cuts return
 * views into the caller's text.
 */
#include "util/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace velmo {

namespace {

// Length of the valid sequence at the start of `s`, or 0 when it is invalid.
size_t valid_sequence_length(std::string_view s) {
  const auto b0 = static_cast<uint8_t>(s[0]);
  if (b0 < 0x80) return 1;
  size_t len;
  uint32_t cp;
  // C0 and C1 could only start overlong forms, so two-byte sequences begin at C2 and need no range
  // check below.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule these out: ED A0 80 has the right shape but decodes to
  // 0xD800, a surrogate.
  if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return len;
}

// The top bit of each of eight bytes; a byte is ASCII when its bit is clear, in whatever byte
// order the word was loaded.
constexpr uint64_t kHighBits = 0x8080808080808080;

bool is_continuation_byte(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    // Eight bytes at a time while they are all ASCII: most text is.
    uint64_t eight = 0;
    if (text.size() >= sizeof eight && (std::memcpy(&eight, text.data(), sizeof eight), eight & kHighBits) == 0) {
      text.remove_prefix(sizeof eight);
      continue;
    }
    size_t n = valid_sequence_length(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t n = valid_sequence_length(text);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a cut-off E2 82 gives two marks, and a valid character right
      // after a bad byte is kept.
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

std::string_view first_chars(std::string_view text, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (!is_continuation_byte(text[i]) && chars++ == max_chars) return text.substr(0, i);
  return text;
}

size_t count_chars(std::string_view text) {
  size_t chars = 0;
  for (const char c : text)
    if (!is_continuation_byte(c)) ++chars;
  return chars;
}

std::string_view first_bytes(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[end] is the first byte dropped; while it is a continuation byte the cut splits a
  // character. "aé" has 3 bytes, and with a limit of 2 the end moves back to 1 and leaves "a".
  size_t end = max_bytes;
  while (end > 0 && is_continuation_byte(text[end])) --end;
  return text.substr(0, end);
}

std::string_view last_bytes(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t start = text.size() - max_bytes;
  while (start < text.size() && is_continuation_byte(text[start])) ++start;
  return text.substr(start);
}

}  // namespace velmo
