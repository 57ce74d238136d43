#pragma once
// Text helpers for the library: full Unicode lower-casing (final sigma, dotted
// capital I) for the comparisons that ignore case, White_Space trimming for
// tag texts (both take an ASCII fast path), and the ASCII-only comparison
// used for names the formats themselves define.
#include <string>
#include <string_view>

namespace velmo::ownlib {

// Invalid UTF-8 in `text` comes back as U+FFFD.
std::string lower_case(std::string_view text);

// `text` without Unicode white space (blanks, tabs, line breaks, no-break and
// the other Unicode spaces) at either end.
std::string_view trim_white_space(std::string_view text);

// Equal once ASCII capitals are lower-cased; every other byte must match as
// it is, whatever the process's locale.
bool equals_ascii_nocase(std::string_view a, std::string_view b);

}  // namespace velmo::ownlib
