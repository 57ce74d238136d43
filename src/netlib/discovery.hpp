#pragma once
// Finding music servers on the local network: a UDP request "VELMO?" to
// port 47821, answered by each server with "VELMOORBA|{port}|{name}" to the
// address the request came from. Also the two facts about this computer
// that the client shows and sends: its address and its name.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace velmo::netlib {

// One server that answered.
struct FoundServer {
  std::string ip;  // the reply's sender, without its port
  uint16_t port = 0;
  std::string name;

  bool operator==(const FoundServer&) const = default;
};

// A reply's port and name; none when the datagram is not a reply.
struct DiscoveryReply {
  uint16_t port = 0;
  std::string name;

  bool operator==(const DiscoveryReply&) const = default;
};
std::optional<DiscoveryReply> parse_reply(std::string_view datagram);

// What a discovery sends where, and its timings.
struct DiscoveryOptions {
  // Where each request goes; empty: the limited broadcast address and the
  // broadcast address of every interface, read at each discovery.
  std::vector<std::string> destinations;
  uint16_t port = 47821;
  // The address whose route tells this computer's own address.
  std::string probe_ip;
  int requests = 3;
  std::chrono::milliseconds spacing{500};  // between requests
  std::chrono::milliseconds window{1800};  // listening, from the start
  std::chrono::milliseconds wait{250};     // longest single wait for a datagram
};

// Lists the servers that answered, in reply order, one per sender address,
// never this computer's own address. Blocks for the whole listening window;
// answers the empty list at once when no socket can be made.
std::vector<FoundServer> discover_servers(const DiscoveryOptions& options);

// A UDP socket bound to 0.0.0.0 at a port the system chooses.
Result<boost::asio::ip::udp::socket> bind_udp_any(boost::asio::io_context& io);

// This computer's IPv4 address on the route towards `probe_ip` (a UDP
// connect sends nothing), "" when there is no such route.
std::string local_ipv4(std::string_view probe_ip);

// $COMPUTERNAME, else $HOSTNAME (each when set and valid UTF-8, even
// empty), else the system's host name, else "PC".
std::string pc_name();

// One network interface as the broadcast list sees it.
struct NetInterface {
  bool up = false;
  bool can_broadcast = false;
  std::optional<std::string> broadcast;  // dotted IPv4
};
// The interfaces of this computer that have an IPv4 address.
std::vector<NetInterface> system_interfaces();

// 255.255.255.255 and the broadcast address of every interface that is up
// and able to broadcast, each once: without a default route Linux sends the
// limited broadcast nowhere, and a network without a gateway must still
// find its servers.
std::vector<std::string> broadcast_destinations(const std::vector<NetInterface>& interfaces);

}  // namespace velmo::netlib
