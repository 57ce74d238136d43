#include "netlib/json_reader.hpp"

#include <fmt/format.h>

#include <iterator>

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

class FrameReader final : public AcceptingSax {
 public:
  explicit FrameReader(JsonFrame& root) { stack_.push_back(&root); }

  bool null() override { return scalar({}); }
  bool boolean(bool b) override { return scalar({.kind = JsonScalar::Kind::Boolean, .boolean = b}); }
  bool number_integer(number_integer_t n) override {
    return scalar({.kind = JsonScalar::Kind::Signed, .signed_value = n});
  }
  bool number_unsigned(number_unsigned_t n) override {
    return scalar({.kind = JsonScalar::Kind::Unsigned, .unsigned_value = n});
  }
  bool number_float(number_float_t n, const string_t& written) override {
    return scalar({.kind = JsonScalar::Kind::Float, .float_value = n, .float_text = written});
  }
  bool string(string_t& s) override { return scalar({.kind = JsonScalar::Kind::String, .text = &s}); }
  bool key(string_t& k) override { return keep(stack_.back()->key(k)); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  std::string fault;

 private:
  bool scalar(const JsonScalar& value) { return keep(stack_.back()->scalar(value)); }
  bool open(bool object) {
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
  bool keep(const Status& status) {
    if (!status) fault = status.error();
    return status.has_value();
  }

  std::vector<JsonFrame*> stack_;
  std::vector<std::unique_ptr<JsonFrame>> owned_;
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
  if (!reader.fault.empty())
    return fail(json_fault_at(reader.fault, text, static_cast<size_t>(read_to - text.data())));
  return fail(json_fault_at(reader.syntax_fault, text, reader.syntax_position));
}

Result<nlohmann::json> read_json_value(std::string_view text) {
  if (starts_with_byte_order_mark(text)) return fail(std::string(kByteOrderMarkFault));
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(json_fault_at(json_reader_fault(e), text, e.byte));
  } catch (const nlohmann::json::exception& e) {
    return fail(json_reader_fault(e));  // a number out of range
  }
}

}  // namespace velmo::netlib
