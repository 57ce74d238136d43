/*
 * Picks the update source for a run: the build's settings unless a test endpoint is given, which
 * is either taken over completely or refused with an empty source.
 */
#include "update/update_source.hpp"

#include "update/update_settings.hpp"
#include "util/loopback_url.hpp"

namespace velmo::update {

UpdateSource built_update_source() {
  const auto& settings = updater_settings();
  return UpdateSource{.endpoint = std::string(settings.endpoint), .pubkey = std::string(settings.pubkey)};
}

std::pair<UpdateSource, std::string> update_source_for(std::optional<std::string_view> test_endpoint,
                                                        std::optional<std::string_view> test_pubkey) {
  UpdateSource source = built_update_source();
  // Without a test endpoint a test key alone changes nothing.
  if (!test_endpoint) return {std::move(source), ""};
  if (!is_loopback_http_url(*test_endpoint, true))
    return {UpdateSource{},
            "VELMO_TEST_UPDATE_ENDPOINT refused: only an address on http://127.0.0.1 is accepted; updates are off"};
  source.endpoint = std::string(*test_endpoint);
  source.pubkey = std::string(test_pubkey.value_or(""));
  source.plain_http = true;
  // The message is built before the pair's constructor moves from `source`, so the endpoint is
  // still there to read.
  return {std::move(source), "VELMO_TEST_UPDATE_ENDPOINT: updates are looked up at " + source.endpoint};
}

}  // namespace velmo::update
