/*
 * Turns percent-escaped text back into bytes in one pass from left to right, so a byte that came
 * from an escape is not read again: "%2541" becomes "%41".
 */
#include "util/percent_decode.hpp"

namespace velmo {

namespace {

// The value of one hex digit (either case); -1 for any other byte.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text, PlusSign plus) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i] == '+' && plus == PlusSign::Space ? ' ' : text[i]);
      continue;
    }
    // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 gives nothing, while "%41"
    // passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_digit_value(text[i + 1]);
    const int lo = hex_digit_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace velmo
