#include "util/json_tree.hpp"

#include "util/json_sax.hpp"

namespace velmo {

Result<nlohmann::json> read_json_tree(std::string_view text) {
  if (starts_with_byte_order_mark(text)) return fail(std::string(kByteOrderMarkFault));
  // The event reader checks depth, syntax and number ranges without building
  // anything; only text it passed becomes a tree.
  AcceptingSax checker;
  if (!nlohmann::json::sax_parse(text, &checker, nlohmann::json::input_format_t::json, true))
    return fail(checker.fault_in(text));
  return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace velmo
