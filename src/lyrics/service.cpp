/*
 * Chooses the base address that lyrics lookups use for this run, starting from the build's values
 * and letting a loopback test address replace only the base.
 */
#include "lyrics/service.hpp"

#include "util/loopback_url.hpp"

#if !defined(VELMO_LYRICS_BASE) || !defined(VELMO_MAKER_URL)
#error "VELMO_LYRICS_BASE and VELMO_MAKER_URL name the lyrics service and the maker's address"
#endif

namespace velmo::lyrics {

LyricsService default_lyrics_service() {
  return LyricsService{.base = VELMO_LYRICS_BASE, .maker_url = VELMO_MAKER_URL};
}

std::pair<LyricsService, std::string> lyrics_service_for(std::optional<std::string_view> test_base) {
  LyricsService service = default_lyrics_service();
  if (!test_base) return {std::move(service), ""};
  if (!is_loopback_http_url(*test_base, false)) {
    service.base = std::string(kNowhereUrl);
    return {std::move(service),
            "VELMO_TEST_LYRICS_BASE refused: only http://127.0.0.1[:port] is accepted; lyrics lookups are off"};
  }
  service.base = std::string(*test_base);
  // The move only binds a reference here: the log line is built from service.base before the
  // pair's constructor takes the service.
  return {std::move(service), "VELMO_TEST_LYRICS_BASE: lyrics are looked up at " + service.base};
}

}  // namespace velmo::lyrics
