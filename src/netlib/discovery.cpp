/*
 * Finds servers by sending UDP requests and collecting answers until a time window closes, and
 * reads this computer's address, name and interfaces from the system. In a discovery,
 * broadcast_destinations turns the interface list into targets, receive_datagram bounds each wait,
 * parse_reply drops foreign datagrams and local_ipv4 supplies the address to leave out. Failures
 * mostly become empty or default values, so a caller cannot tell a missing socket from a silent
 * network.
 */
#include "netlib/discovery.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/ip/address_v4.hpp>
#include <cstdlib>
#include <memory>

#include "util/utf8.hpp"

namespace velmo::netlib {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

constexpr std::string_view kRequest = "VELMO?";
constexpr std::string_view kReplyTag = "VELMOORBA";
constexpr uint16_t kPortWhenUnread = 47822;
constexpr size_t kDatagramLimit = 256;

// One or more ASCII digits after at most one "+", at most 65535.
std::optional<uint16_t> read_port(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checked after every digit, so the next step computes at most 65535 * 10 + 9 = 655359 and the
    // 32-bit value cannot wrap, however long the field is.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

std::string dotted(const in_addr& address) {
  std::array<char, INET_ADDRSTRLEN> text{};
  return inet_ntop(AF_INET, &address, text.data(), text.size()) ? text.data() : "";
}

// One datagram of at most the limit, with its sender; none on a time-out, an
// error or a longer datagram (Linux would cut it silently: MSG_TRUNC tells
// its real length, and it is dropped whole).
std::optional<std::pair<std::string, std::string>> receive_datagram(int fd) {
  std::array<char, kDatagramLimit> buffer{};
  iovec part{buffer.data(), buffer.size()};
  sockaddr_in sender{};
  msghdr message{};
  message.msg_name = &sender;
  message.msg_namelen = sizeof sender;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Waits no longer than the receive time-out set on the socket by the caller; a time-out shows as
  // a negative length.
  const ssize_t length = ::recvmsg(fd, &message, MSG_TRUNC);
  if (length < 0 || static_cast<size_t>(length) > buffer.size() || (message.msg_flags & MSG_TRUNC)) return std::nullopt;
  if (sender.sin_family != AF_INET) return std::nullopt;
  return std::pair{dotted(sender.sin_addr), std::string(buffer.data(), static_cast<size_t>(length))};
}

std::optional<std::string> valid_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<DiscoveryReply> parse_reply(std::string_view datagram) {
  const std::string text = to_valid_utf8(datagram);
  const std::string_view view = text;
  const size_t first = view.find('|');
  // Without a '|', `first` is npos and substr takes the whole text, so a bare tag is a valid reply
  // with the default port and the name "PC".
  if (view.substr(0, first) != kReplyTag) return std::nullopt;
  DiscoveryReply reply{kPortWhenUnread, "PC"};
  if (first == std::string_view::npos) return reply;
  const std::string_view rest = view.substr(first + 1);
  const size_t second = rest.find('|');
  // An unreadable port does not spoil the reply: "VELMOORBA|99999|Den" gives port 47822 and the
  // name "Den".
  reply.port = read_port(rest.substr(0, second)).value_or(kPortWhenUnread);
  // Only the first two bars separate fields, so "VELMOORBA|80|A|B" is named "A|B". An empty name
  // after the second bar stays empty; "PC" stands only when that bar is missing.
  if (second != std::string_view::npos) reply.name = std::string(rest.substr(second + 1));
  return reply;
}

Result<udp::socket> bind_udp_any(asio::io_context& io) {
  udp::socket socket(io);
  boost::system::error_code ec;
  socket.open(udp::v4(), ec);
  if (!ec) socket.bind(udp::endpoint(asio::ip::address_v4::any(), 0), ec);
  if (ec) return fail(ec.message());
  return socket;
}

std::vector<FoundServer> discover_servers(const DiscoveryOptions& options) {
  using Clock = std::chrono::steady_clock;
  asio::io_context io;
  auto socket = bind_udp_any(io);
  if (!socket) return {};
  boost::system::error_code ignored;
  // Without this option the system refuses to send to a broadcast address.
  socket->set_option(asio::socket_base::broadcast(true), ignored);
  // Split into seconds and microseconds: 250 ms becomes 0 s and 250000 us. The wait must be above
  // zero, because a zero SO_RCVTIMEO means no time-out and one receive could then block past the
  // window.
  const timeval wait{static_cast<time_t>(options.wait.count() / 1000),
                     static_cast<suseconds_t>(options.wait.count() % 1000 * 1000)};
  ::setsockopt(socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  // An empty address, when no route is found, leaves no sender out.
  const std::string own = local_ipv4(options.probe_ip);
  const auto destinations =
      options.destinations.empty() ? broadcast_destinations(system_interfaces()) : options.destinations;
  std::vector<udp::endpoint> targets;
  for (const auto& destination : destinations) {
    const auto address = asio::ip::make_address_v4(destination, ignored);
    // A destination that is not a dotted IPv4 address is skipped and the others are still used.
    if (!ignored) targets.emplace_back(address, options.port);
  }

  std::vector<FoundServer> found;
  int sent = 0;
  const auto start = Clock::now();
  for (;;) {
    const auto elapsed = Clock::now() - start;
    // Looked at only between receives, so the call may overrun the window by up to one wait: about
    // 2050 ms with the defaults.
    if (elapsed >= options.window) break;
    // Request n is due at n times the spacing: 0, 500 and 1000 ms by default. The test runs
    // between receives, so a request can leave up to one wait late.
    if (sent < options.requests && elapsed >= options.spacing * sent) {
      // A request that cannot leave counts as sent all the same.
      for (const auto& target : targets)
        socket->send_to(asio::buffer(kRequest.data(), kRequest.size()), target, MSG_NOSIGNAL, ignored);
      ++sent;
    }
    const auto datagram = receive_datagram(socket->native_handle());
    if (!datagram) continue;
    const auto reply = parse_reply(datagram->second);
    if (!reply) continue;
    const std::string& ip = datagram->first;
    // A server usually answers each of the repeated requests, so later replies are dropped. The
    // key is the address alone: two servers on one machine appear as one, with the port and name
    // of the first reply.
    if (ip == own || std::ranges::any_of(found, [&](const FoundServer& s) { return s.ip == ip; })) continue;
    found.push_back({ip, reply->port, reply->name});
  }
  return found;
}

std::string local_ipv4(std::string_view probe_ip) {
  asio::io_context io;
  auto socket = bind_udp_any(io);
  if (!socket) return "";
  boost::system::error_code ec;
  const auto probe = asio::ip::make_address_v4(probe_ip, ec);
  if (ec) return "";
  socket->connect(udp::endpoint(probe, 80), ec);
  if (ec) return "";
  const auto local = socket->local_endpoint(ec);
  if (ec) return "";
  return local.address().to_string();
}

std::string pc_name() {
  if (auto name = valid_env("COMPUTERNAME")) return *name;
  if (auto name = valid_env("HOSTNAME")) return *name;
  std::array<char, 256> host{};
  // One byte less than the array is offered because a name cut to fit may come without a
  // terminator; the last byte stays zero.
  if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0' && is_valid_utf8(host.data()))
    return host.data();
  return "PC";
}

std::vector<NetInterface> system_interfaces() {
  ifaddrs* first = nullptr;
  if (::getifaddrs(&first) != 0) return {};
  const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(first, ::freeifaddrs);
  std::vector<NetInterface> out;
  for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
    // The list has one entry per address, so an interface with two IPv4 addresses appears twice,
    // and an entry may have no address at all.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    NetInterface interface{(entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_BROADCAST) != 0, std::nullopt};
    // The flag is checked first because this field shares its storage with the peer address of a
    // point-to-point link.
    if (interface.can_broadcast && entry->ifa_broadaddr && entry->ifa_broadaddr->sa_family == AF_INET)
      interface.broadcast = dotted(reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr)->sin_addr);
    out.push_back(std::move(interface));
  }
  return out;
}

std::vector<std::string> broadcast_destinations(const std::vector<NetInterface>& interfaces) {
  // The limited broadcast goes in first, so an interface that reports the same address adds no
  // second copy.
  std::vector<std::string> out{"255.255.255.255"};
  for (const auto& interface : interfaces)
    if (interface.up && interface.can_broadcast && interface.broadcast && !interface.broadcast->empty() &&
        std::ranges::find(out, *interface.broadcast) == out.end())
      out.push_back(*interface.broadcast);
  return out;
}

}  // namespace velmo::netlib
