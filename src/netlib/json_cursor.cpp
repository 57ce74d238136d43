#include "netlib/json_cursor.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace velmo::netlib {

namespace {

// Bytes a string may hold as they stand: printable ASCII but for the quote
// and the backslash.
constexpr std::array<bool, 256> kPlainStringBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// The first byte at or past `at` that is not plain (or `end`). Eight bytes
// are looked at together: strings are most of a listing's text.
const char* skip_plain(const char* at, const char* end) {
  static_assert(std::endian::native == std::endian::little, "the lowest flag must be the first byte");
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  // A byte is flagged when it is zero; borrows only flag bytes above a
  // flagged one, so the lowest flag is exact.
  const auto zero_bytes = [](uint64_t word) { return (word - kOnes) & ~word & kHigh; };
  while (end - at >= 8) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const uint64_t special = ((word - kOnes * 0x20) & ~word & kHigh) |  // a control byte
                             zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\')) |
                             (word & kHigh);  // a byte of a longer UTF-8 sequence
    if (special) return at + (std::countr_zero(special) >> 3);
    at += 8;
  }
  while (at != end && kPlainStringBytes[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the UTF-8 sequence at `at` when it is a well-formed one
// (no overlong forms, no surrogates, nothing past U+10FFFF); 0 otherwise.
size_t utf8_length(const unsigned char* at, const unsigned char* end) {
  const auto in = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
  const size_t left = static_cast<size_t>(end - at);
  const unsigned char lead = at[0];
  if (in(lead, 0xC2, 0xDF)) return left >= 2 && in(at[1], 0x80, 0xBF) ? 2 : 0;
  if (in(lead, 0xE0, 0xEF)) {
    if (left < 3) return 0;
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return in(at[1], low, high) && in(at[2], 0x80, 0xBF) ? 3 : 0;
  }
  if (in(lead, 0xF0, 0xF4)) {
    if (left < 4) return 0;
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return in(at[1], low, high) && in(at[2], 0x80, 0xBF) && in(at[3], 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// A well-formed number without exponent ("181.25", "-0.5") of at most 15
// digits as the nearest double, or false to leave it to `from_chars`. Such
// digits and the power of ten below them are both exact doubles, so the one
// division rounds correctly, as `from_chars` does, at a fraction of its cost:
// a listing holds two such numbers a song.
bool exact_decimal(const char* start, const char* end, double& out) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = *start == '-';
  uint64_t digits = 0;
  int count = 0, fraction = -1;
  for (const char* at = negative ? start + 1 : start; at != end; ++at) {
    if (*at == '.') {
      fraction = 0;
      continue;
    }
    if (!is_digit(*at) || ++count > 15) return false;
    digits = digits * 10 + static_cast<uint64_t>(*at - '0');
    if (fraction >= 0) ++fraction;
  }
  if (fraction < 0) return false;
  const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
  out = negative ? -value : value;
  return true;
}

void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

template <class Plain, class Code>
bool JsonCursor::string_with(const Plain& plain_run, const Code& code_point) {
  const char* plain = ++at_;
  for (;;) {
    at_ = skip_plain(at_, end_);
    if (at_ == end_) return false;
    const auto c = static_cast<unsigned char>(*at_);
    if (c == '"') {
      plain_run(plain, at_);
      ++at_;
      return true;
    }
    if (c == '\\') {
      plain_run(plain, at_);
      uint32_t code = 0;
      if (!escape(code)) return false;
      code_point(code);
      plain = at_;
      continue;
    }
    if (c < 0x20) return false;
    const size_t length = utf8_length(reinterpret_cast<const unsigned char*>(at_),
                                      reinterpret_cast<const unsigned char*>(end_));
    if (length == 0) return false;
    at_ += length;
  }
}

bool JsonCursor::string(std::string& out) {
  out.clear();
  return string_with([&out](const char* plain, const char* end) { out.append(plain, end); },
                     [&out](uint32_t code) { append_utf8(out, code); });
}

bool JsonCursor::skip_string() {
  return string_with([](const char*, const char*) {}, [](uint32_t) {});
}

bool JsonCursor::text_view(std::string_view& out, std::string& scratch) {
  const char* plain = at_ + 1;
  const char* past = skip_plain(plain, end_);
  if (past != end_ && *past == '"') {
    out = std::string_view(plain, static_cast<size_t>(past - plain));
    at_ = past + 1;
    return true;
  }
  if (!string(scratch)) return false;
  out = scratch;
  return true;
}

bool JsonCursor::escape(uint32_t& code) {
  if (end_ - at_ < 2) return false;
  const char c = at_[1];
  at_ += 2;
  switch (c) {
    case '"': code = '"'; return true;
    case '\\': code = '\\'; return true;
    case '/': code = '/'; return true;
    case 'b': code = '\b'; return true;
    case 'f': code = '\f'; return true;
    case 'n': code = '\n'; return true;
    case 'r': code = '\r'; return true;
    case 't': code = '\t'; return true;
    case 'u': break;
    default: return false;
  }
  code = 0;
  if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
  if (code >= 0xD800 && code <= 0xDBFF) {
    uint32_t low = 0;
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
    at_ += 2;
    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  return true;
}

bool JsonCursor::hex4(uint32_t& code) {
  if (end_ - at_ < 4) return false;
  for (int i = 0; i < 4; ++i) {
    const char c = *at_++;
    const int digit = is_digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    code = code << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

bool JsonCursor::short_number(bool whole_only) {
  const char* at = at_;
  if (at != end_ && *at == '-') ++at;
  const char* digits = at;
  if (at == end_ || !is_digit(*at)) return false;
  if (*at == '0') {
    ++at;
  } else {
    while (at != end_ && is_digit(*at)) ++at;
  }
  size_t count = static_cast<size_t>(at - digits);
  if (at != end_ && *at == '.') {
    if (whole_only || ++at == end_ || !is_digit(*at)) return false;
    const char* fraction = at;
    while (at != end_ && is_digit(*at)) ++at;
    count += static_cast<size_t>(at - fraction);
  }
  if (count > 18 || (at != end_ && (*at == 'e' || *at == 'E'))) return false;
  at_ = at;
  return true;
}

bool JsonCursor::number(JsonScalar& out) {
  // The quick listing reader asks for a number wherever a key's colon ends
  // the text.
  if (at_ == end_) return false;
  const char* start = at_;
  const bool negative = *at_ == '-';
  if (negative) ++at_;
  if (at_ == end_ || !is_digit(*at_)) return false;
  if (*at_ == '0') {
    ++at_;
  } else {
    while (at_ != end_ && is_digit(*at_)) ++at_;
  }
  bool whole = true;
  if (at_ != end_ && *at_ == '.') {
    whole = false;
    if (++at_ == end_ || !is_digit(*at_)) return false;
    while (at_ != end_ && is_digit(*at_)) ++at_;
  }
  if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
    whole = false;
    if (++at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
    if (at_ == end_ || !is_digit(*at_)) return false;
    while (at_ != end_ && is_digit(*at_)) ++at_;
  }
  if (!whole) {
    double value = 0;
    if (!exact_decimal(start, at_, value)) {
      const auto [end, error] = std::from_chars(start, at_, value);
      if (error != std::errc() || end != at_) return false;
    }
    out = {.kind = JsonScalar::Kind::Float,
                           .float_value = value,
                           .float_text = std::string_view(start, static_cast<size_t>(at_ - start))};
    return true;
  }
  uint64_t magnitude = 0;
  for (const char* digit = negative ? start + 1 : start; digit != at_; ++digit)
    if (__builtin_mul_overflow(magnitude, 10, &magnitude) ||
        __builtin_add_overflow(magnitude, static_cast<uint64_t>(*digit - '0'), &magnitude))
      return false;
  if (!negative) {
    out = {.kind = JsonScalar::Kind::Unsigned, .unsigned_value = magnitude};
    return true;
  }
  if (magnitude > uint64_t{1} << 63) return false;
  out = {.kind = JsonScalar::Kind::Signed, .signed_value = static_cast<int64_t>(0 - magnitude)};
  return true;
}

}  // namespace velmo::netlib
