/*
 * Turns a Range header's text and a file's size into the one slice to send. The value is split at
 * "=", its list must hold one element, and that element is split at its first "-": an empty left
 * side asks for a suffix, anything else for a start with an optional end. Unparsable text means
 * the whole file; only a well-formed range that misses the file is unsatisfiable.
 */
#include "media/byte_range.hpp"

#include <limits>
#include <vector>

#include "util/text.hpp"

namespace velmo::media {

namespace {

constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only; a number too big for 64 bits saturates, which every caller
// treats as "beyond any file".
std::optional<std::uint64_t> read_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = std::uint64_t(c - '0');
    // The test is n * 10 + digit > kHuge, rearranged so that it cannot wrap; once saturated, n
    // stays at kHuge.
    n = n > (kHuge - digit) / 10 ? kHuge : n * 10 + digit;
  }
  return n;
}

// The non-empty elements of a comma-separated list, each trimmed.
std::vector<std::string_view> list_elements(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    const size_t comma = s.find(',');
    const std::string_view element = trim(s.substr(0, comma));
    if (!element.empty()) out.push_back(element);
    if (comma == std::string_view::npos) return out;
    s.remove_prefix(comma + 1);
  }
}

}  // namespace

ByteRange resolve_byte_range(std::optional<std::string_view> header, std::uint64_t size) {
  const ByteRange whole{ByteRange::Kind::whole, 0, size};
  const ByteRange unsatisfiable{ByteRange::Kind::unsatisfiable, 0, 0};
  if (!header) return whole;
  const std::string_view value = trim(*header);
  const size_t eq = value.find('=');
  if (eq == std::string_view::npos || !equals_ascii_nocase(trim(value.substr(0, eq)), "bytes")) return whole;
  const auto ranges = list_elements(value.substr(eq + 1));
  // Empty elements are already dropped, so "bytes=0-1," still counts as one range.
  if (ranges.size() != 1) return whole;

  const std::string_view spec = ranges.front();
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view first_text = spec.substr(0, dash);
  const std::string_view last_text = spec.substr(dash + 1);

  if (first_text.empty()) {  // the last n bytes
    const auto n = read_number(last_text);
    if (!n) return whole;
    if (*n == 0 || size == 0) return unsatisfiable;
    // Of 1000 bytes, "-300" gives first 700 and length 300; "-5000" gives all 1000, still as
    // partial.
    const std::uint64_t length = std::min(*n, size);
    return {ByteRange::Kind::partial, size - length, length};
  }

  const auto first = read_number(first_text);
  if (!first) return whole;
  std::uint64_t last = kHuge;
  if (!last_text.empty()) {
    const auto parsed = read_number(last_text);
    if (!parsed || *parsed < *first) return whole;
    last = *parsed;
  }
  // Also catches size 0, so size - 1 below cannot wrap. Of 1000 bytes, "200-5000" ends at 999 and
  // has length 800.
  if (*first >= size) return unsatisfiable;
  last = std::min(last, size - 1);
  return {ByteRange::Kind::partial, *first, last - *first + 1};
}

}  // namespace velmo::media
