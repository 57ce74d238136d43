#include "store/json_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

namespace velmo::store {

namespace {

using nlohmann::json;

// Accepts every value and keeps the first fault. The event-driven reader
// walks nesting without recursion, so deep nesting cannot exhaust the stack.
class Checker final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
    position_ = position;
    fault_ = fault_text(e.what());
    return false;
  }

  std::size_t position_ = 0;
  std::string fault_;

 private:
  // The reader's text less its "[json.exception...]" tag and its own
  // position, which is given again in the form every fault here uses.
  static std::string fault_text(std::string_view what) {
    if (auto tag_end = what.find("] "); what.starts_with("[json.exception") && tag_end != std::string_view::npos)
      what.remove_prefix(tag_end + 2);
    if (what.starts_with("parse error"))
      if (auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    return std::string(what);
  }
};

// Line and column (both from 1) of the reader's byte `position`, counted as
// the reader counts them (the end of the input counts as one more byte).
std::string at_position(std::string_view text, std::size_t position) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < std::min(position, text.size()); ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return fmt::format("line {} column {}", line, position - line_start);
}

}  // namespace

Status check_json_text(std::string_view text) {
  // The reader would skip a leading byte-order mark silently.
  if (text.starts_with("\xEF\xBB\xBF"))
    return fail("syntax error while parsing value - unexpected byte-order mark at line 1 column 1");
  Checker checker;
  if (json::sax_parse(text, &checker, json::input_format_t::json, true)) return {};
  return fail(fmt::format("{} at {}", checker.fault_, at_position(text, checker.position_)));
}

}  // namespace velmo::store
