#include "netlib/json_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>

#include "util/json_sax.hpp"

namespace velmo::netlib {

namespace json_detail {

std::string duplicate_field(std::string_view name) { return fmt::format("duplicate field `{}`", name); }
std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }
std::string invalid_length(size_t count, std::string_view expected, size_t fields) {
  return fmt::format("invalid length {}, expected {} with {} elements", count, expected, fields);
}

}  // namespace json_detail

namespace {

// Walks the text for the reader and notes how far it has read, so that a
// fault found by a frame is placed where the reader stood.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** read_to) : at_(at), read_to_(read_to) {}
  reference operator*() const {
    *read_to_ = at_ + 1;
    return *at_;
  }
  CountingIterator& operator++() {
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    auto before = *this;
    ++at_;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** read_to_;
};

// The open frames of one read: each value goes to the frame on top.
class FrameStack {
 public:
  explicit FrameStack(JsonFrame& root) { stack_.push_back(&root); }

  bool key(std::string& k) { return keep(stack_.back()->key(k)); }
  bool scalar(const JsonScalar& value) { return keep(stack_.back()->scalar(value)); }
  bool open(bool object) {
    // The root frame is no level of the text's own.
    if (stack_.size() > kMaxJsonDepth) return keep(fail(std::string(kNestingFault)));
    auto frame = stack_.back()->open(object);
    if (!frame) return keep(std::unexpected(frame.error()));
    owned_.push_back(std::move(*frame));
    stack_.push_back(owned_.back().get());
    return true;
  }
  bool close() {
    auto closed = stack_.back()->close();
    stack_.pop_back();
    owned_.pop_back();
    return keep(closed);
  }
  JsonFrame& top() { return *stack_.back(); }

  std::string fault;

 private:
  bool keep(const Status& status) {
    if (!status) fault = status.error();
    return status.has_value();
  }

  std::vector<JsonFrame*> stack_;
  std::vector<std::unique_ptr<JsonFrame>> owned_;
};

class FrameReader final : public AcceptingSax {
 public:
  explicit FrameReader(JsonFrame& root) : frames_(root) {}

  bool null() override { return frames_.scalar({}); }
  bool boolean(bool b) override { return frames_.scalar({.kind = JsonScalar::Kind::Boolean, .boolean = b}); }
  bool number_integer(number_integer_t n) override {
    return frames_.scalar({.kind = JsonScalar::Kind::Signed, .signed_value = n});
  }
  bool number_unsigned(number_unsigned_t n) override {
    return frames_.scalar({.kind = JsonScalar::Kind::Unsigned, .unsigned_value = n});
  }
  bool number_float(number_float_t n, const string_t& written) override {
    return frames_.scalar({.kind = JsonScalar::Kind::Float, .float_value = n, .float_text = written});
  }
  bool string(string_t& s) override { return frames_.scalar({.kind = JsonScalar::Kind::String, .text = &s}); }
  bool key(string_t& k) override { return frames_.key(k); }
  bool start_object(std::size_t) override { return frames_.open(true); }
  bool start_array(std::size_t) override { return frames_.open(false); }
  bool end_object() override { return frames_.close(); }
  bool end_array() override { return frames_.close(); }

  const std::string& fault() const { return frames_.fault; }

 private:
  FrameStack frames_;
};

// Bytes a string may hold as they stand: printable ASCII but for the quote
// and the backslash.
constexpr std::array<bool, 256> kPlainStringBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

constexpr size_t kMostQuickDepth = 256;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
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

// Reads the forms a listing is written in, straight from the bytes, and
// hands the values to the frames as the full reader does. It gives up at the
// first thing it does not take; the full reader then says what is wrong.
class QuickReader {
 public:
  QuickReader(std::string_view text, JsonFrame& root)
      : text_(text), at_(text.data()), end_(text.data() + text.size()), frames_(root) {}

  bool read() {
    std::vector<bool> in_object;  // the open containers, innermost last
    skip_space();
    for (;;) {
      if (at_ == end_) return false;
      if (*at_ == '{' || *at_ == '[') {
        // Deeper nesting is no listing's: the full reader judges it, so that
        // a hostile text never makes this reader's stack grow.
        if (in_object.size() == kMostQuickDepth) return false;
        const bool object = *at_++ == '{';
        ++containers_met_;
        if (!frames_.open(object)) return false;
        if (!object) frames_.top().expect(containers_ahead(), static_cast<size_t>(end_ - at_));
        skip_space();
        if (at_ != end_ && *at_ == (object ? '}' : ']')) {
          ++at_;
          if (!frames_.close()) return false;
        } else {
          in_object.push_back(object);
          if (object && !key()) return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // After a value: a comma and the next one, or the end of containers.
      for (;;) {
        skip_space();
        if (in_object.empty()) return at_ == end_;
        if (at_ == end_) return false;
        if (*at_ == ',') {
          ++at_;
          skip_space();
          if (in_object.back() && !key()) return false;
          break;
        }
        if (*at_ != (in_object.back() ? '}' : ']')) return false;
        ++at_;
        in_object.pop_back();
        if (!frames_.close()) return false;
      }
    }
  }

 private:
  void skip_space() {
    while (at_ != end_ && is_space(*at_)) ++at_;
  }

  // At most how many objects and arrays the text ahead holds: those in the
  // whole text less those already met.
  size_t containers_ahead() {
    if (!containers_in_text_) {
      size_t count = 0;
      for (const char c : text_) count += (c == '{') | (c == '[');
      containers_in_text_ = count;
    }
    return *containers_in_text_ - containers_met_;
  }

  bool key() {
    if (at_ == end_ || *at_ != '"' || !string(key_)) return false;
    skip_space();
    if (at_ == end_ || *at_ != ':') return false;
    ++at_;
    skip_space();
    return frames_.key(key_);
  }

  bool scalar() {
    switch (*at_) {
      case '"':
        if (!string(text_value_)) return false;
        return frames_.scalar({.kind = JsonScalar::Kind::String, .text = &text_value_});
      case 't': return literal("true") && frames_.scalar({.kind = JsonScalar::Kind::Boolean, .boolean = true});
      case 'f': return literal("false") && frames_.scalar({.kind = JsonScalar::Kind::Boolean, .boolean = false});
      case 'n': return literal("null") && frames_.scalar({});
      default: return number();
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // The string at the opening quote, escapes decoded, into `out`.
  bool string(std::string& out) {
    out.clear();
    const char* plain = ++at_;
    for (;;) {
      while (at_ != end_ && kPlainStringBytes[static_cast<unsigned char>(*at_)]) ++at_;
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out.append(plain, at_);
        ++at_;
        return true;
      }
      if (c == '\\') {
        out.append(plain, at_);
        if (!escape(out)) return false;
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

  bool escape(std::string& out) {
    if (end_ - at_ < 2) return false;
    const char c = at_[1];
    at_ += 2;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    uint32_t code = 0;
    if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, code);
    return true;
  }

  bool hex4(uint32_t& code) {
    if (end_ - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const char c = *at_++;
      const int digit = is_digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      code = code << 4 | static_cast<uint32_t>(digit);
    }
    return true;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as the full reader takes
  // it: a negative integer signed, any other unsigned, the rest floating
  // point; integers past 64 bits and floating point past double's range are
  // left to it.
  bool number() {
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
      const auto [end, error] = std::from_chars(start, at_, value);
      if (error != std::errc() || end != at_) return false;
      return frames_.scalar({.kind = JsonScalar::Kind::Float,
                             .float_value = value,
                             .float_text = std::string_view(start, static_cast<size_t>(at_ - start))});
    }
    uint64_t magnitude = 0;
    for (const char* digit = negative ? start + 1 : start; digit != at_; ++digit)
      if (__builtin_mul_overflow(magnitude, 10, &magnitude) ||
          __builtin_add_overflow(magnitude, static_cast<uint64_t>(*digit - '0'), &magnitude))
        return false;
    if (!negative) return frames_.scalar({.kind = JsonScalar::Kind::Unsigned, .unsigned_value = magnitude});
    if (magnitude > uint64_t{1} << 63) return false;
    return frames_.scalar({.kind = JsonScalar::Kind::Signed, .signed_value = static_cast<int64_t>(0 - magnitude)});
  }

  std::string_view text_;
  const char* at_;
  const char* end_;
  FrameStack frames_;
  std::string key_;
  std::string text_value_;
  size_t containers_met_ = 0;
  std::optional<size_t> containers_in_text_;
};

}  // namespace

std::string describe(const JsonScalar& value) {
  using enum JsonScalar::Kind;
  switch (value.kind) {
    case Null: return "null";
    case Boolean: return fmt::format("boolean `{}`", value.boolean);
    case Signed: return fmt::format("integer `{}`", value.signed_value);
    case Unsigned: return fmt::format("integer `{}`", value.unsigned_value);
    case Float: return fmt::format("floating point `{}`", value.float_text);
    case String: return nlohmann::json(*value.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return "";
}

std::string invalid_type(const JsonScalar& value, std::string_view expected) {
  const std::string what = value.kind == JsonScalar::Kind::String ? "string " + describe(value) : describe(value);
  return fmt::format("invalid type: {}, expected {}", what, expected);
}

Status JsonFrame::key(std::string&) { return fail("unexpected key"); }

Status read_json(std::string_view text, JsonFrame& root) {
  if (starts_with_byte_order_mark(text)) return fail(std::string(kByteOrderMarkFault));
  FrameReader reader(root);
  const char* read_to = text.data();
  const CountingIterator first(text.data(), &read_to), last(text.data() + text.size(), &read_to);
  if (nlohmann::json::sax_parse(first, last, &reader, nlohmann::json::input_format_t::json, true)) return {};
  if (!reader.fault().empty())
    return fail(json_fault_at(reader.fault(), text, static_cast<size_t>(read_to - text.data())));
  return fail(json_fault_at(reader.syntax_fault, text, reader.syntax_position));
}

bool read_json_quickly(std::string_view text, JsonFrame& root) { return QuickReader(text, root).read(); }

}  // namespace velmo::netlib
