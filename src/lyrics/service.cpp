#include "lyrics/service.hpp"

#include <algorithm>

#if !defined(VELMO_LYRICS_BASE) || !defined(VELMO_MAKER_URL)
#error "VELMO_LYRICS_BASE and VELMO_MAKER_URL name the lyrics service and the maker's address"
#endif

namespace velmo::lyrics {

namespace {

constexpr std::string_view kLoopback = "http://127.0.0.1";

bool is_loopback_base(std::string_view value) {
  if (!value.starts_with(kLoopback)) return false;
  value.remove_prefix(kLoopback.size());
  if (value.empty()) return true;
  if (value.front() != ':' || value.size() < 2 || value.size() > 6) return false;
  value.remove_prefix(1);
  return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

LyricsService default_lyrics_service() {
  return LyricsService{.base = VELMO_LYRICS_BASE, .maker_url = VELMO_MAKER_URL};
}

std::pair<LyricsService, std::string> lyrics_service_for(std::optional<std::string_view> test_base) {
  LyricsService service = default_lyrics_service();
  if (!test_base) return {std::move(service), ""};
  if (!is_loopback_base(*test_base))
    return {std::move(service), "VELMO_TEST_LYRICS_BASE ignored: only http://127.0.0.1[:port] is accepted"};
  service.base = std::string(*test_base);
  return {std::move(service), "VELMO_TEST_LYRICS_BASE: lyrics are looked up at " + service.base};
}

}  // namespace velmo::lyrics
