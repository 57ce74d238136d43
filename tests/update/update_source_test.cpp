/*
 * Checks which update endpoint and key update_source_for settles on when test overrides are given,
 * and that an unreadable key makes verify_minisign fail. A refused endpoint leaves the source not
 * set up, which the note words as updates being off.
 */
#include "update/update_source.hpp"

#include <gtest/gtest.h>

#include "update/minisign.hpp"

namespace velmo::update {
namespace {

TEST(UpdateSource, TheTestOverrideTakesOnlyLoopbackAddresses) {
  const char* accepted[] = {"http://127.0.0.1", "http://127.0.0.1:8080/updates/velmo.json", "http://127.0.0.1/u.json"};
  for (const char* endpoint : accepted) {
    const auto [source, note] = update_source_for(endpoint, "KEY");
    EXPECT_EQ(source.endpoint, endpoint);
    EXPECT_EQ(source.pubkey, "KEY");
    EXPECT_TRUE(source.plain_http);
    EXPECT_EQ(note, std::string("VELMO_TEST_UPDATE_ENDPOINT: updates are looked up at ") + endpoint);
  }
  const char* refused[] = {"https://127.0.0.1/u.json", "http://127.0.0.1.example.org/u.json",
                           "http://127.0.0.1@example.org/u.json", "http://127.0.0.1:80@example.org/",
                           "http://127.0.0.1:/u.json", "http://localhost/u.json", "http://127.0.0.10/", ""};
  // Refused: no source at all, never the build's own address.
  for (const char* endpoint : refused) {
    const auto [source, note] = update_source_for(endpoint, "KEY");
    EXPECT_EQ(source.endpoint, "") << endpoint;
    EXPECT_FALSE(source.set_up());
    EXPECT_EQ(note, "VELMO_TEST_UPDATE_ENDPOINT refused: only an address on http://127.0.0.1 is accepted; updates are off");
  }
}

TEST(UpdateSource, TheBuildsKeyNeverVouchesForATestServer) {
  const auto [with_endpoint_only, note] = update_source_for("http://127.0.0.1:9/u.json", std::nullopt);
  EXPECT_FALSE(with_endpoint_only.set_up());
  const auto [key_only, no_note] = update_source_for(std::nullopt, "KEY");
  // Without an endpoint override the given key is dropped and the built-in one stays.
  EXPECT_EQ(key_only.pubkey, built_update_source().pubkey);
  EXPECT_TRUE(no_note.empty());
}

TEST(UpdateSource, AKeyThatCannotBeReadVerifiesNothing) {
  EXPECT_EQ(verify_minisign("package", "c2ln", "not a key"), Result<std::string>(fail("The update key of this build cannot be read")));
}

}  // namespace
}  // namespace velmo::update
