/*
 * Lower-cases, trims, compares and sorts UTF-8 text, with ICU for what needs Unicode rules and
 * plain byte loops for the ASCII-only ones. Sorting builds on lower_case, which hands pure ASCII
 * to ascii_lower and repairs other text before ICU sees it.
 */
#include "util/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "util/utf8.hpp"

namespace velmo {

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string lower_case(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(text);
  const std::string valid = to_valid_utf8(text);
  // The root locale: no Turkish or Lithuanian special forms, but the context
  // rules (a capital sigma ending a word) apply to the whole text.
  UErrorCode status = U_ZERO_ERROR;
  // Opening a case map is costly, so each thread opens one on its first non-ASCII text and keeps
  // it, with no lock needed.
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
  if (!map) return valid;
  // Lower-casing can lengthen text: U+0130 takes 2 bytes and its lower-case form 3. Seventeen of
  // them are 34 bytes, which gives a buffer of 50 for a result of 51; ICU then reports 51 and the
  // second attempt fits.
  std::string out(valid.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const int32_t length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                                valid.data(), static_cast<int32_t>(valid.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return valid;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return valid;
}

std::string_view trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // An invalid byte gives a negative c and ends the trimming, so it stays in the text.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  // Stopping at start makes text of nothing but white space come out empty.
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

void sort_ignoring_case(std::vector<std::string>& texts) {
  std::vector<std::pair<std::string, std::string>> keyed;  // lower-case key, text
  keyed.reserve(texts.size());
  // std::move is only a cast here: the text is moved inside emplace_back, after lower_case has
  // read it.
  for (auto& text : texts) keyed.emplace_back(lower_case(text), std::move(text));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  texts.clear();
  for (auto& [key, text] : keyed) texts.push_back(std::move(text));
}

}  // namespace velmo
