#pragma once
// Unicode text helpers for the library: full lower-casing (final sigma, dotted
// capital I) for the comparisons that ignore case, and White_Space trimming
// for tag texts. Both take an ASCII fast path.
#include <string>
#include <string_view>

namespace velmo::ownlib {

// Invalid UTF-8 in `text` comes back as U+FFFD.
std::string lower_case(std::string_view text);

// `text` without Unicode white space (blanks, tabs, line breaks, no-break and
// the other Unicode spaces) at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace velmo::ownlib
