#pragma once
// Small JSON answers from outside (a music server's records, the lyrics
// service, the update manifest) read whole into a tree, with the limits a
// peer's text needs: no byte-order mark, no nesting past kMaxJsonDepth, and a
// number out of range is a fault like any other. A key given twice counts
// with its later value.
#include <nlohmann/json.hpp>
#include <string_view>

#include "util/result.hpp"

namespace velmo {

// Fails with "{fault} at line {n} column {n}".
Result<nlohmann::json> read_json_tree(std::string_view text);

}  // namespace velmo
