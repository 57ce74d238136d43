/*
 * Validates JSON through the parser's event interface, so a large text builds no document tree.
 */
#include "store/json_check.hpp"

#include <nlohmann/json.hpp>

#include "util/json_sax.hpp"

namespace velmo::store {

Status check_json_text(std::string_view text) {
  if (starts_with_byte_order_mark(text)) return fail(std::string(kByteOrderMarkFault));
  AcceptingSax checker;
  // The last argument makes the parser refuse trailing text.
  if (nlohmann::json::sax_parse(text, &checker, nlohmann::json::input_format_t::json, true)) return {};
  return fail(checker.fault_in(text));
}

}  // namespace velmo::store
