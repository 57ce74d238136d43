#include "store/json_check.hpp"

#include <nlohmann/json.hpp>

#include "util/json_sax.hpp"

namespace velmo::store {

Status check_json_text(std::string_view text) {
  if (starts_with_byte_order_mark(text)) return fail(std::string(kByteOrderMarkFault));
  // The event-driven reader walks nesting without recursion, so deep nesting
  // cannot exhaust the stack.
  AcceptingSax checker;
  if (nlohmann::json::sax_parse(text, &checker, nlohmann::json::input_format_t::json, true)) return {};
  return fail(json_fault_at(checker.syntax_fault, text, checker.syntax_position));
}

}  // namespace velmo::store
