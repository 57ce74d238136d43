#pragma once
// The lyrics service's answer, read from a body already received with a
// successful status.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace velmo::lyrics {

// The parsed body; nullopt for a body that is not JSON (no answer); fails
// for one that is not UTF-8 text.
Result<std::optional<nlohmann::json>> read_lyrics_body(std::string_view body);

}  // namespace velmo::lyrics
