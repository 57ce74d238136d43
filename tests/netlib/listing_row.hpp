#pragma once
// One song of a server's listing, as the writer spells it, with every field.
#include <string_view>

namespace velmo::netlib::testing {

inline constexpr std::string_view kListingRow =
    R"({"p":"S:\\a.mp3","t":"A","a":"","al":"","g":"","b":120.5,"k":"8A","d":3.25,"ad":5,"h":false,"f":"x","y":1999})";

}  // namespace velmo::netlib::testing
