#pragma once
// Records go out with their keys in a fixed order; answers to the pages are
// JSON text, so a body that already wrote its JSON passes it through as is.
#include <nlohmann/json.hpp>
#include <string>

namespace velmo {

using Json = nlohmann::ordered_json;

// Compact JSON text; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
inline std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velmo
