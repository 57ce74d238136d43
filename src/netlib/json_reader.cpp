#include "netlib/json_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "netlib/json_cursor.hpp"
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

constexpr size_t kMostQuickDepth = 256;

// Reads the forms a listing is written in, straight from the bytes, and
// hands the values to the frames as the full reader does. It gives up at the
// first thing it does not take; the full reader then says what is wrong.
class QuickReader : JsonCursor {
 public:
  QuickReader(std::string_view text, JsonFrame& root) : JsonCursor(text), text_(text), frames_(root) {}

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
      default: {
        JsonScalar number;
        return this->number(number) && frames_.scalar(number);
      }
    }
  }

  std::string_view text_;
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
