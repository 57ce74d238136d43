#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF; NUL is allowed.
bool is_valid_utf8(std::string_view text);

// Replaces each invalid sequence with U+FFFD (Linux file names are bytes).
std::string to_valid_utf8(std::string_view text);

// Cutting and counting by characters: a character starts at every byte that
// is not a continuation byte (10xxxxxx), which on valid UTF-8 is every code
// point, so a cut never falls inside one.

// The first `max_chars` characters of `text`; all of it when it is shorter.
std::string_view first_chars(std::string_view text, size_t max_chars);

// The number of characters in `text`.
size_t count_chars(std::string_view text);

// The longest start of `text` of at most `max_bytes` bytes that does not end
// inside a character.
std::string_view first_bytes(std::string_view text, size_t max_bytes);

// The longest end of `text` of at most `max_bytes` bytes that does not begin
// inside a character.
std::string_view last_bytes(std::string_view text, size_t max_bytes);

}  // namespace velmo
