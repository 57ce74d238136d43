/*
 * Checks the search for music servers from its parts up to a full exchange over loopback. The pure
 * steps come first: reading one reply datagram and choosing the broadcast addresses from a list of
 * interfaces. The searches then run against a DiscoveryResponder, whose scripted replies show
 * which datagrams become list entries and whose records show what was sent. The last tests cover
 * this computer's own address, which a search uses to leave itself out, and its name.
 */
#include "netlib/discovery.hpp"

#include <gtest/gtest.h>

#include "fake_discovery.hpp"
#include "support/env_var.hpp"

namespace velmo::netlib {
namespace {

using namespace std::chrono_literals;
using testing::DiscoveryResponder;
using testing::eventually;

// Requests to the responder alone, this computer's own address being
// 127.0.0.1; the requests close together and the window long after them, so
// that a slow machine still sends all three.
DiscoveryOptions loopback(uint16_t port) {
  // The port is a parameter because each responder listens on whichever free port the system gave
  // it.
  return {.destinations = {"127.0.0.1"}, .port = port, .probe_ip = "127.0.0.1", .spacing = 20ms, .window = 400ms,
          .wait = 10ms};
}

// The tag must match exactly, case included, and end at a bar or at the end of the text; otherwise
// there is no reply at all. A port that is missing or unreadable does not discard the reply but
// becomes 47822: 65535 is kept, 65536 is replaced. The name is everything after the second bar,
// further bars and line feeds included. It is "PC" only when that bar is missing, and a byte that
// is not valid UTF-8 becomes the replacement character.
TEST(DiscoveryReply, ReadsTagPortAndName) {
  const std::pair<std::string, std::optional<DiscoveryReply>> cases[] = {
      {"VELMOORBA", DiscoveryReply{47822, "PC"}},
      {"VELMOORBA|", DiscoveryReply{47822, "PC"}},
      {"VELMOORBA|5000|", DiscoveryReply{5000, ""}},
      {"VELMOORBA|5000|Den|Upstairs", DiscoveryReply{5000, "Den|Upstairs"}},
      {"VELMOORBA|+5000|Den\n", DiscoveryReply{5000, "Den\n"}},
      {"VELMOORBA|0|x", DiscoveryReply{0, "x"}},
      {"VELMOORBA|65535|x", DiscoveryReply{65535, "x"}},
      {"VELMOORBA|65536|x", DiscoveryReply{47822, "x"}},
      {"VELMOORBA| 5000|x", DiscoveryReply{47822, "x"}},
      {"VELMOORBA|5000 |x", DiscoveryReply{47822, "x"}},
      {"VELMOORBA|-5000|x", DiscoveryReply{47822, "x"}},
      {"VELMOORBA|50x0|x", DiscoveryReply{47822, "x"}},
      {"VELMOORBA|+|x", DiscoveryReply{47822, "x"}},
      {"VELMOORBA|1|K\xFF" "che", DiscoveryReply{1, "K\xEF\xBF\xBD" "che"}},
      {"velmoorba|1|x", std::nullopt},
      {"VELMOORB|1|x", std::nullopt},
      {"VELMOORBAX|1|x", std::nullopt},
      {"VELMOORBA |1|x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [datagram, reply] : cases) EXPECT_EQ(parse_reply(datagram), reply) << datagram;
}

// The limited broadcast address leads, then each distinct address of an interface that is up and
// can broadcast, in the order given. The five interfaces here add just two addresses.
TEST(DiscoveryDestinations, TheLimitedBroadcastAndEveryInterfaceThatCanBroadcast) {
  const std::vector<NetInterface> interfaces = {
      {.up = true, .can_broadcast = true, .broadcast = "192.168.1.255"},
      {.up = true, .can_broadcast = true, .broadcast = "192.168.1.255"},  // a second address on it
      {.up = true, .can_broadcast = true, .broadcast = "10.0.0.255"},
      {.up = false, .can_broadcast = true, .broadcast = "10.9.9.255"},
      {.up = true, .can_broadcast = false, .broadcast = std::nullopt},  // loopback, point-to-point
  };
  EXPECT_EQ(broadcast_destinations(interfaces),
            (std::vector<std::string>{"255.255.255.255", "192.168.1.255", "10.0.0.255"}));
  EXPECT_EQ(broadcast_destinations({}), std::vector<std::string>{"255.255.255.255"});
}

TEST(Discovery, ListsEachServerOnceInReplyOrderButNeverThisComputer) {
  DiscoveryResponder responder({
      {"127.0.0.2", "VELMOORBA|5000|Den"},
      {"127.0.0.1", "VELMOORBA|7000|Own"},
      {"127.0.0.4", "VELMOORBA|1|Long" + std::string(300, 'x')},  // over 256 bytes: dropped whole
      {"127.0.0.5", "velmoorba|1|x"},
      {"127.0.0.3", "VELMOORBA|+6000|Attic\n"},
      {"127.0.0.2", "VELMOORBA|5001|Den again"},  // a second server at one address
  });
  const auto found = discover_servers(loopback(responder.port()));
  EXPECT_EQ(found, (std::vector<FoundServer>{{"127.0.0.2", 5000, "Den"}, {"127.0.0.3", 6000, "Attic\n"}}));
  // Three requests, each the six bytes alone.
  EXPECT_TRUE(eventually([&] { return responder.requests() == 3; }));
  // Read after the count has reached three, since the responder stores a payload before it counts
  // the request.
  EXPECT_EQ(responder.payloads(), std::vector<std::string>(3, "VELMO?"));
}

TEST(Discovery, WithoutItsOwnAddressEveryReplyIsListed) {
  DiscoveryResponder responder({{"127.0.0.1", "VELMOORBA|7000|Here"}});
  auto options = loopback(responder.port());
  options.probe_ip = "not an address";
  EXPECT_EQ(discover_servers(options), (std::vector<FoundServer>{{"127.0.0.1", 7000, "Here"}}));
}

TEST(Discovery, NoServerGivesTheEmptyList) {
  DiscoveryResponder responder;
  EXPECT_TRUE(discover_servers(loopback(responder.port())).empty());
  EXPECT_TRUE(eventually([&] { return responder.requests() == 3; }));
}

TEST(ThisComputer, AddressOfTheRouteTowardsTheProbe) {
  EXPECT_EQ(local_ipv4("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(local_ipv4("127.0.0.9"), "127.0.0.1");
  EXPECT_EQ(local_ipv4("nowhere"), "");
}

TEST(ThisComputer, NameFromTheEnvironmentThenTheSystem) {
  test_support::EnvVar computer("COMPUTERNAME", nullptr), host("HOSTNAME", nullptr);
  // Zeroed and filled to one byte less than its size, so the name is terminated even if the system
  // cuts it short.
  char system[256] = {};
  ::gethostname(system, sizeof system - 1);
  EXPECT_EQ(pc_name(), system[0] ? system : "PC");
  host.set(" den box ");
  EXPECT_EQ(pc_name(), " den box ");
  computer.set("");
  EXPECT_EQ(pc_name(), "");  // set but empty still counts
  computer.set("\xFF");
  EXPECT_EQ(pc_name(), " den box ");  // not valid text: as if unset
}

}  // namespace
}  // namespace velmo::netlib
