#pragma once
// The maker's web site as the pages see it: its address (the credits page
// hangs off it) and the idea endpoint under it, handed to every page as two
// globals before the page's own scripts run.
#include <optional>
#include <string>
#include <string_view>

namespace velmo::pages {

struct MakerSite {
  std::string url;            // "" when the build names no site
  std::string idea_endpoint;  // "" when there is nowhere to send ideas
};

// The build's site (VELMO_MAKER_URL) with its idea endpoint.
MakerSite built_maker_site();

// The build's site with the idea endpoint a test names instead, accepted on
// http://127.0.0.1 only; the note says which was used (empty without a test
// address).
std::pair<MakerSite, std::string> maker_site_for(std::optional<std::string_view> test_idea_endpoint);

// The user script defining `__velMakerUrl` and `__velIdeaEndpoint`.
std::string maker_site_script(const MakerSite& site);

}  // namespace velmo::pages
