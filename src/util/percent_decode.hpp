#pragma once
// Percent-decoding of an address's path or query value.
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// What a "+" stands for: itself in a path, a space in a query's value as
// forms write it (a "+" of the text is then sent as "%2B").
enum class PlusSign { Itself, Space };

// Every "%" must start two hex digits (either case), which become one byte.
// Nothing when an escape is malformed or cut short.
std::optional<std::string> percent_decode(std::string_view text, PlusSign plus = PlusSign::Itself);

}  // namespace velmo
