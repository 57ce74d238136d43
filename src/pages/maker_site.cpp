/*
 * Builds the maker's addresses from the build setting, lets a test replace the idea endpoint, and
 * turns the result into a script for the pages.
 */
#include "pages/maker_site.hpp"

#include <fmt/format.h>

#include "util/json.hpp"
#include "util/loopback_url.hpp"

#if !defined(VELMO_MAKER_URL)
#error "VELMO_MAKER_URL names the maker's web site"
#endif

namespace velmo::pages {

namespace {

constexpr std::string_view kIdeaPath = "/api/idea.php";

// Strips every trailing slash, since kIdeaPath brings its own.
std::string without_trailing_slash(std::string url) {
  while (url.ends_with('/')) url.pop_back();
  return url;
}

}  // namespace

MakerSite built_maker_site() {
  std::string url = without_trailing_slash(VELMO_MAKER_URL);
  // An empty address must leave the endpoint empty too, not the bare "/api/idea.php".
  std::string endpoint = url.empty() ? "" : url + std::string(kIdeaPath);
  return MakerSite{.url = std::move(url), .idea_endpoint = std::move(endpoint)};
}

std::pair<MakerSite, std::string> maker_site_for(std::optional<std::string_view> test_idea_endpoint) {
  MakerSite site = built_maker_site();
  if (!test_idea_endpoint) return {std::move(site), ""};
  if (!is_loopback_http_url(*test_idea_endpoint, true))
    return {std::move(site), "VELMO_TEST_IDEA_ENDPOINT ignored: only an address on http://127.0.0.1 is accepted"};
  site.idea_endpoint = std::string(*test_idea_endpoint);
  return {std::move(site), "VELMO_TEST_IDEA_ENDPOINT: ideas are sent to " + site.idea_endpoint};
}

// The JSON text supplies the quotes and escapes of each value. Properties defined this way are
// read-only, so later scripts cannot reassign them. Doubled braces are literal ones to fmt.
std::string maker_site_script(const MakerSite& site) {
  return fmt::format(
      "Object.defineProperty(window, '__velMakerUrl', {{ value: {} }});"
      "Object.defineProperty(window, '__velIdeaEndpoint', {{ value: {} }});",
      to_json_text(Json(site.url)), to_json_text(Json(site.idea_endpoint)));
}

}  // namespace velmo::pages
