/*
 * Supplies the stops of the shared event handler and the wording of its faults. A callback that
 * returns false ends the parse and leaves either too_deep or the syntax fault behind, which
 * fault_in turns into a message. It must be given the same text that was parsed, since positions
 * are byte counts into it.
 */
#include "util/json_sax.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velmo {

std::string json_reader_fault(const nlohmann::detail::exception& e) {
  std::string_view what = e.what();
  if (auto tag_end = what.find("] "); what.starts_with("[json.exception") && tag_end != std::string_view::npos)
    what.remove_prefix(tag_end + 2);
  if (what.starts_with("parse error"))
    if (auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
  return std::string(what);
}

bool AcceptingSax::parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
  syntax_fault = json_reader_fault(e);
  syntax_position = position;
  return false;
}

bool AcceptingSax::enter() {
  if (++depth_ <= kMaxJsonDepth) return true;
  too_deep = true;
  return false;
}

std::string AcceptingSax::fault_in(std::string_view text) const {
  // The depth stop records no position, so the text is scanned again for the bracket that went too
  // deep.
  if (too_deep) return json_fault_at(kNestingFault, text, nesting_past(text, kMaxJsonDepth).value_or(text.size()));
  return json_fault_at(syntax_fault, text, syntax_position);
}

std::optional<std::size_t> nesting_past(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Steps over the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

bool starts_with_byte_order_mark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

std::string json_fault_at(std::string_view fault, std::string_view text, std::size_t position) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < std::min(position, text.size()); ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  return fmt::format("{} at line {} column {}", fault, line, position - line_start);
}

}  // namespace velmo
