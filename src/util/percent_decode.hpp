#pragma once
// Percent-decoding of an address's path or query value.
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Every "%" must start two hex digits (either case), which become one byte;
// "+" stays "+". Nothing when an escape is malformed or cut short.
std::optional<std::string> percent_decode(std::string_view text);

// The value of one hex digit (either case); -1 for any other byte.
int hex_digit_value(char c);

}  // namespace velmo
