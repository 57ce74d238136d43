#pragma once
#include <string_view>

#include "util/result.hpp"

namespace velmo::store {

// Succeeds when `text` is exactly one JSON value of any kind with nothing
// but blanks, tabs, carriage returns and line feeds around it. A byte-order
// mark is refused. The failure reads "{fault} at line {n} column {n}".
Status check_json_text(std::string_view text);

}  // namespace velmo::store
