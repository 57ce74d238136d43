#pragma once
// The addresses that test overrides may name: plain http on 127.0.0.1 only.
#include <cstdint>
#include <string_view>

namespace velmo {

// "http://127.0.0.1" with an optional ":{port}" (1 to 5 digits), then, when
// `path_allowed`, nothing or a path beginning with "/"; otherwise nothing.
// Nothing else can follow, so no other host (127.0.0.1.example, user@host)
// hides behind the prefix.
bool is_loopback_http_url(std::string_view url, bool path_allowed);

// Where an outside address points once its test override was refused: a
// loopback port where nothing listens, so that a malformed override fails
// on this computer instead of reaching the real service.
inline constexpr std::string_view kNowhereIp = "127.0.0.1";
inline constexpr uint16_t kNowherePort = 9;
inline constexpr std::string_view kNowhereUrl = "http://127.0.0.1:9";

}  // namespace velmo
