/*
 * Checks how an optional override text changes the built site's idea endpoint and which note comes
 * back with it, then the exact script that passes both addresses to a page.
 */
#include "pages/maker_site.hpp"

#include <gtest/gtest.h>

namespace velmo::pages {
namespace {

TEST(MakerSiteFor, OnlyALoopbackIdeaEndpointReplacesTheBuiltOne) {
  // Expectations are taken from the built site, so the test holds whether or not the build has
  // one.
  const MakerSite built = built_maker_site();
  // A build without a site has nowhere to send ideas.
  if (built.url.empty()) EXPECT_EQ(built.idea_endpoint, "");
  else EXPECT_EQ(built.idea_endpoint, built.url + "/api/idea.php");
  EXPECT_EQ(maker_site_for(std::nullopt).first.idea_endpoint, built.idea_endpoint);
  EXPECT_EQ(maker_site_for(std::nullopt).second, "");

  const auto [site, note] = maker_site_for("http://127.0.0.1:9/api/idea.php");
  EXPECT_EQ(site.idea_endpoint, "http://127.0.0.1:9/api/idea.php");
  EXPECT_EQ(site.url, built.url);
  EXPECT_EQ(note, "VELMO_TEST_IDEA_ENDPOINT: ideas are sent to http://127.0.0.1:9/api/idea.php");
  // A matching prefix is not enough: 127.0.0.1.example.com starts like the loopback address but is
  // another host. The name localhost and a user part before the host are refused too.
  for (const char* ignored : {"https://127.0.0.1:9/api/idea.php", "http://127.0.0.1.example.com/api", "http://localhost:9/",
                              "http://user@127.0.0.1/", ""}) {
    const auto [kept, refusal] = maker_site_for(ignored);
    EXPECT_EQ(kept.idea_endpoint, built.idea_endpoint) << ignored;
    EXPECT_EQ(refusal, "VELMO_TEST_IDEA_ENDPOINT ignored: only an address on http://127.0.0.1 is accepted") << ignored;
  }
}

TEST(MakerSiteScript, DefinesBothGlobalsAsJsonText) {
  // The double quote in the url must come out escaped, or it would end the script's string early;
  // the apostrophe can stay.
  const std::string script = maker_site_script({.url = "https://a.example/'x\"", .idea_endpoint = ""});
  EXPECT_EQ(script,
            "Object.defineProperty(window, '__velMakerUrl', { value: \"https://a.example/'x\\\"\" });"
            "Object.defineProperty(window, '__velIdeaEndpoint', { value: \"\" });");
}

}  // namespace
}  // namespace velmo::pages
