/*
 * Checks which page addresses a window may load, and how an address is shortened before it is
 * logged. The first is a decision over the window's own page, the page shown now, the target and a
 * reload flag; the second is pure text trimming.
 */
#include "main/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace velmo::main {
namespace {

TEST(MayNavigate, EachWindowShowsOnlyItsOwnPage) {
  constexpr std::string_view player = "vel://localhost/index.html";
  constexpr std::string_view manual = "vel://localhost/manual/index.html";
  struct Case {
    const char* name;
    std::string_view own, shown, target;
    bool reload, allowed;
  };
  // An empty shown address stands for a window that has loaded nothing yet. Once the player is
  // shown, its own address passes only with the reload flag set, so the second and fourth rows
  // differ in that flag alone. Fragment moves pass without it, because the addresses are equal up
  // to the #.
  const Case cases[] = {
      {"the first load", player, "", player, false, true},
      {"a crashed page reloaded", player, player, player, true, true},
      {"the manual dropped on the player", player, player, manual, false, false},
      {"the player's own address dropped on it", player, player, player, false, false},
      {"another page before the first load", player, "", manual, false, false},
      {"about:blank", player, player, "about:blank", false, false},
      {"a page of another origin", player, player, "https://example.com/", false, false},
      {"a reload to another page", player, player, manual, true, false},
      {"a fragment of the shown page", manual, manual, "vel://localhost/manual/index.html#tags", false, true},
      {"a fragment from a fragment", manual, "vel://localhost/manual/index.html#start",
       "vel://localhost/manual/index.html#tags", false, true},
      {"a look-alike address", player, player, "vel://localhost/index.html.evil#x", false, false},
      {"the splash page in the player", player, player, "vel://localhost/splash.html", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_navigate(c.own, c.shown, c.target, c.reload), c.allowed) << c.name;
}

TEST(AddressForLog, NamesTheAddressWithoutItsQueryAndOnlyTheHeadOfALongOne) {
  EXPECT_EQ(address_for_log("https://example.com/a?token=secret#x"), "https://example.com/a");
  const std::string data = "data:text/html;base64," + std::string(40000, 'A');
  // The head is cut at 80 bytes: the prefix takes 22, leaving 58 of the letters. The count in
  // brackets is the full length, 22 + 40000.
  EXPECT_EQ(address_for_log(data), "data:text/html;base64," + std::string(58, 'A') + "... (40022 bytes)");
  // Never half a character: the two-byte letter at the cut stays out whole.
  const std::string wide = std::string(79, 'a') + "\xc3\xa9" + std::string(10, 'b');
  EXPECT_EQ(address_for_log(wide), std::string(79, 'a') + "... (91 bytes)");
}

}  // namespace
}  // namespace velmo::main
