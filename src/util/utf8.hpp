#pragma once
#include <string>
#include <string_view>

namespace velmo {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF; NUL is allowed.
bool is_valid_utf8(std::string_view text);

// Replaces each invalid sequence with U+FFFD (Linux file names are bytes).
std::string to_valid_utf8(std::string_view text);

}  // namespace velmo
