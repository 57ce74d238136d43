/*
 * Parses semantic versions and orders them. Parsing peels the text from the right: build metadata,
 * then the pre-release, then the three numbers, refusing the whole text at the first bad piece.
 * Comparing relies on what parsing has enforced, above all that numeric identifiers have no
 * leading zeros, so a SemanticVersion built by hand must keep the same rules.
 */
#include "update/update_version.hpp"

#include <algorithm>
#include <charconv>

namespace velmo::update {

namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part: digits without a leading zero (a lone "0" is fine).
std::optional<uint64_t> number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  uint64_t value = 0;
  // Digits alone can still overflow: 18446744073709551616 is one beyond the range and is refused
  // here.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and an empty text gives one empty part. That
// is how the callers notice stray dots and a bare trailing "-" or "+".
std::vector<std::string_view> split(std::string_view s, char at) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = s.find(at, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool valid_identifiers(std::string_view s) {
  for (const auto part : split(s, '.'))
    if (part.empty() || !std::all_of(part.begin(), part.end(), identifier_char)) return false;
  return true;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_digits(a), b_numeric = is_digits(b);
  // Numeric identifiers stay text, so their size has no limit: "2" comes before "11" by length,
  // and equal lengths compare digit by digit.
  if (a_numeric && b_numeric) {
    // Numeric identifiers carry no leading zeros, so length orders them first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
  }
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  return a.compare(b);
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  // Build metadata is cut off first because it may itself hold a dash: in "1.2.3+a-b" no
  // pre-release begins. It is checked and then dropped.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    if (!valid_identifiers(text.substr(plus + 1))) return std::nullopt;
    text = text.substr(0, plus);
  }
  SemanticVersion v;
  // The first dash divides, later ones belong to the identifier: "1.0.0-x-y" has the single
  // identifier "x-y".
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    const std::string_view pre = text.substr(dash + 1);
    if (!valid_identifiers(pre)) return std::nullopt;
    for (const auto part : split(pre, '.')) {
      if (is_digits(part) && part.size() > 1 && part.front() == '0') return std::nullopt;
      v.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release comes after every pre-release of the same numbers.
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  const size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (size_t i = 0; i < n; ++i)
    if (const int c = compare_identifiers(a.pre_release[i], b.pre_release[i]); c != 0) return c < 0 ? -1 : 1;
  // When all shared identifiers are equal the shorter list comes first: 1.0.0-beta is before
  // 1.0.0-beta.1.
  if (a.pre_release.size() != b.pre_release.size()) return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
  return 0;
}

}  // namespace velmo::update
