#pragma once
// The lyrics scan's list of songs as the page sends it: an array of items,
// each an object {"p", "a", "t", "al", "d"} or an array of those values in
// that order.
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "lyrics/scan.hpp"
#include "util/result.hpp"

namespace velmo::lyrics {

// The items of `items`, or why they are refused in the JSON reader's words
// ("missing field `p`", "duplicate field `p`", ...). `args_text` is the whole
// arguments text the value came from: a key given twice inside one item is
// only visible there.
Result<std::vector<ScanItem>> take_scan_items(const nlohmann::json& items, std::string_view args_text);

}  // namespace velmo::lyrics
