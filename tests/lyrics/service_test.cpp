/*
 * Checks how an optional override of the lyrics address is turned into a service and a note: none
 * keeps the built-in address, a plain loopback one replaces it, and anything else is refused.
 */
#include "lyrics/service.hpp"

#include <gtest/gtest.h>

namespace velmo::lyrics {
namespace {

TEST(LyricsServiceFor, OnlyAPlainLoopbackBaseReplacesTheBuiltOneAndARefusedOneLeadsNowhere) {
  const std::string built = default_lyrics_service().base;
  EXPECT_EQ(lyrics_service_for(std::nullopt).first.base, built);
  EXPECT_EQ(lyrics_service_for(std::nullopt).second, "");
  for (const char* accepted : {"http://127.0.0.1:9", "http://127.0.0.1"}) {
    const auto [service, note] = lyrics_service_for(accepted);
    EXPECT_EQ(service.base, accepted);
    EXPECT_EQ(note, std::string("VELMO_TEST_LYRICS_BASE: lyrics are looked up at ") + accepted);
  }
  // Among these are another scheme, a host that merely begins with the loopback address, a path, a
  // host name, a port left blank and one of seven digits.
  for (const char* refused : {"https://127.0.0.1:9", "http://127.0.0.1.example.com", "http://127.0.0.1:9/x",
                              "http://localhost:9", "http://127.0.0.1:", "http://127.0.0.1:1234567", ""}) {
    const auto [service, note] = lyrics_service_for(refused);
    EXPECT_EQ(service.base, "http://127.0.0.1:9") << refused;
    EXPECT_EQ(note, "VELMO_TEST_LYRICS_BASE refused: only http://127.0.0.1[:port] is accepted; lyrics lookups are off")
        << refused;
  }
}

}  // namespace
}  // namespace velmo::lyrics
