#pragma once
// Text helpers: full Unicode lower-casing (final sigma, dotted capital I) for
// the comparisons and orders that ignore case, White_Space trimming for tag
// texts (both take an ASCII fast path), and the ASCII-only case rules used
// for names the formats and protocols themselves define.
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Invalid UTF-8 in `text` comes back as U+FFFD.
std::string lower_case(std::string_view text);

// `text` without Unicode white space (blanks, tabs, line breaks, no-break and
// the other Unicode spaces) at either end.
std::string_view trim_white_space(std::string_view text);

// No byte of `text` is past 0x7F.
bool is_ascii(std::string_view text);

// `text` with the ASCII capitals A to Z lower-cased and every other byte as it
// is, whatever the process's locale.
std::string ascii_lower(std::string_view text);

// Equal once ASCII capitals are lower-cased; every other byte must match as
// it is, whatever the process's locale.
bool equals_ascii_nocase(std::string_view a, std::string_view b);

// The order of listed names without regard to case: each text lower-cased
// once (lower_case), then compared byte by byte, the shorter first on a
// common prefix; texts with equal lower-case forms keep their order.
void sort_ignoring_case(std::vector<std::string>& texts);

}  // namespace velmo
