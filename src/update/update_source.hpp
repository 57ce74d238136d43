#pragma once
// Where this run looks for updates: the build's manifest address and key, or
// for program tests a loopback manifest with the test key.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmo::update {

struct UpdateSource {
  std::string endpoint;  // the manifest's address; "" when the build has none
  std::string pubkey;    // base64 of a minisign public-key file; "" when none
  // Plain http is taken only from the loopback test override; the build's
  // own addresses, and every redirect, must be https.
  bool plain_http = false;

  bool set_up() const { return !endpoint.empty() && !pubkey.empty(); }
};

// The build's settings (VELMO_UPDATE_ENDPOINT, VELMO_UPDATE_PUBKEY).
UpdateSource built_update_source();

// The source for this run, and a line for the diagnostic log ("" when there
// is none). `test_endpoint` is VELMO_TEST_UPDATE_ENDPOINT: an address on
// http://127.0.0.1 (with an optional port and a path) replaces the build's,
// together with `test_pubkey` (VELMO_TEST_UPDATE_PUBKEY) as the key (none:
// not set up), so the build's key never vouches for a test server. Any other
// endpoint, empty included, leaves no source at all (not set up): a refused
// override never falls back to the build's address.
std::pair<UpdateSource, std::string> update_source_for(std::optional<std::string_view> test_endpoint,
                                                        std::optional<std::string_view> test_pubkey);

}  // namespace velmo::update
