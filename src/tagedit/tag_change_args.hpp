#pragma once
// A TagChange as the page sends it: an object by key, or an array of the
// eight values in key order.
#include <nlohmann/json.hpp>

#include "tagedit/tag_change.hpp"
#include "util/result.hpp"

namespace velmo::tagedit {

// The change `change` describes, or why it is refused in the JSON reader's
// words ("missing field `art`", "invalid length 7, ...").
Result<TagChange> take_tag_change(const nlohmann::json& change);

}  // namespace velmo::tagedit
