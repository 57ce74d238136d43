#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lyrics/lookup.hpp"

namespace velmo::lyrics {

// The service the build names (VELMO_LYRICS_BASE, VELMO_MAKER_URL).
LyricsService default_lyrics_service();

// The service for this run, and a line for the diagnostic log ("" when
// there is none). `test_base` is VELMO_TEST_LYRICS_BASE: "http://127.0.0.1"
// with an optional ":{port}" replaces the base; any other value, empty
// included, points the lookups at a closed loopback port, never at the
// built service.
std::pair<LyricsService, std::string> lyrics_service_for(std::optional<std::string_view> test_base);

}  // namespace velmo::lyrics
