#pragma once
// Full Unicode lower-casing (final sigma, dotted capital I) with an ASCII fast
// path, for the comparisons of this folder that ignore case.
#include <string>
#include <string_view>

namespace velmo::ownlib {

// `text` must be valid UTF-8; invalid sequences come back as U+FFFD.
std::string lower_case(std::string_view text);

}  // namespace velmo::ownlib
