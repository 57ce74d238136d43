#include "lyrics/panel_bounds.hpp"

#include "util/text.hpp"

namespace velmo::lyrics {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at `at`, at most `most` + 1.
size_t digits_at(std::string_view s, size_t at, size_t most) {
  size_t n = 0;
  while (at + n < s.size() && n <= most && is_digit(s[at + n])) ++n;
  return n;
}

std::string_view without_leading_white_space(std::string_view s) {
  const std::string_view kept = trim_white_space(s);
  if (kept.empty()) return {};
  return s.substr(static_cast<size_t>(kept.data() - s.data()));
}

// The length of the time tag "[m:ss]", "[m:ss.f]" or "[m:ss:f]" (1-3 minute
// digits, 1-2 second digits, 1-3 fraction digits) at the start of `s`, or 0.
size_t time_tag_length(std::string_view s) {
  if (s.empty() || s[0] != '[') return 0;
  size_t at = 1;
  const size_t minutes = digits_at(s, at, 3);
  if (minutes < 1 || minutes > 3 || at + minutes >= s.size() || s[at + minutes] != ':') return 0;
  at += minutes + 1;
  const size_t seconds = digits_at(s, at, 2);
  if (seconds < 1 || seconds > 2) return 0;
  at += seconds;
  if (at < s.size() && (s[at] == '.' || s[at] == ':')) {
    const size_t fraction = digits_at(s, at + 1, 3);
    if (fraction >= 1 && fraction <= 3) at += 1 + fraction;
  }
  return at < s.size() && s[at] == ']' ? at + 1 : 0;
}

// "[ar:Someone]", "[offset:+500]": a whole line the panel drops.
bool is_info_tag(std::string_view s) {
  if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
  size_t at = 1;
  while (at < s.size() && ((s[at] >= 'A' && s[at] <= 'Z') || (s[at] >= 'a' && s[at] <= 'z') || s[at] == '#')) ++at;
  return at > 1 && at < s.size() && s[at] == ':';
}

// UTF-16 units of UTF-8 text: one per character, two past U+FFFF.
size_t utf16_length(std::string_view s) {
  size_t n = 0;
  for (const unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
    if (c >= 0xF0) ++n;
  }
  return n;
}

}  // namespace

bool lyrics_would_be_cut(std::string_view text) {
  size_t lines = 0;
  // Blank lines count once something follows them: the panel drops them at
  // the end.
  size_t blanks = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view rest = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t tags = 0;
    for (;;) {
      rest = without_leading_white_space(rest);
      const size_t tag = time_tag_length(rest);
      if (tag == 0) break;
      rest.remove_prefix(tag);
      if (++tags > kMaxLyricLines) return true;
    }
    rest = trim_white_space(rest);
    if (utf16_length(rest) > kMaxLyricLineChars) return true;
    if (tags == 0 && rest.empty()) {
      ++blanks;
      continue;
    }
    if (tags == 0 && is_info_tag(rest)) continue;
    lines += blanks + (tags ? tags : 1);
    blanks = 0;
    if (lines > kMaxLyricLines) return true;
  }
  return false;
}

}  // namespace velmo::lyrics
