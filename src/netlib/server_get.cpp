// Requests to the joined server: the token, the search for a server that
// moved, the `online` flag, and the sentences that name the server.
#include <fmt/format.h>

#include <algorithm>

#include "netlib/net_client.hpp"

namespace velmo::netlib {

namespace {

constexpr std::string_view kLogTag = "REVUV OZOZUZ";

// `extra` is appended as it stands, so a caller passes it already escaped and with its leading
// "&", such as "&p=" plus the encoded path.
Result<TextAnswer> ask(const Parent& server, std::string_view path, std::string_view extra,
                       const HttpTimeouts& timeouts, size_t body_limit) {
  return http_get_text(server.ip, server.port, fmt::format("{}?t={}{}", path, url_encode(server.token), extra),
                       timeouts, body_limit);
}

}  // namespace

// Returns the server only when it was found at a different address, because a retry at the same
// one would gain nothing.
std::optional<Parent> NetClient::rediscover() {
  {
    // The lock covers just the time check, not the slow search. The time is stored before
    // searching, so other requests failing meanwhile return at once instead of searching too.
    std::lock_guard lock(rediscovery_mutex_);
    const int64_t now = std::max<int64_t>(options_.unix_now(), 0);
    if (now - last_rediscovery_ < options_.rediscovery_gap_s) return std::nullopt;
    last_rediscovery_ = now;
  }
  const auto joined = state_.cfg_snapshot().parent;
  if (!joined) return std::nullopt;
  // Trusted by name alone: the server must be found again after it moved.
  const auto servers = discover_servers(options_.discovery);
  const auto found = std::ranges::find_if(servers, [&](const FoundServer& s) { return s.name == joined->name; });
  if (found == servers.end() || (found->ip == joined->ip && found->port == joined->port)) return std::nullopt;

  Parent moved;
  Cfg copy;
  {
    // The address is changed under the config lock, and a copy is taken so that the save runs
    // after the lock is released.
    auto guard = state_.lock_cfg();
    auto& parent = guard.cfg().parent;
    if (!parent) return std::nullopt;
    parent->ip = found->ip;
    parent->port = found->port;
    moved = *parent;
    copy = guard.cfg();
  }
  state_.save_cfg(copy);
  return moved;
}

// Asks once, and at most once more at a new address. A failure carries the HTTP status when the
// server answered and no status when it could not be reached, so callers can tell the two apart.
ServerAnswer NetClient::server_get(std::string_view path, std::string_view extra, Answer kind) {
  auto server = state_.cfg_snapshot().parent;
  if (!server) return std::unexpected(ServerFailure{"no music server chosen", std::nullopt});
  const bool list = kind == Answer::List;
  const HttpTimeouts& timeouts = list ? options_.list_http : options_.http;
  const size_t body_limit = list ? kTextBodyLimit : kSmallBodyLimit;
  auto answer = ask(*server, path, extra, timeouts, body_limit);
  // Only a request without an answer starts the search; a 401 or 503 shows that the server was
  // reached.
  if (!answer)
    if (auto moved = rediscover()) {
      server = std::move(moved);
      answer = ask(*server, path, extra, timeouts, body_limit);
    }
  // Online means that some answer came, whatever its status.
  state_.set_online(answer.has_value());

  std::string sentence;
  if (!answer)
    sentence = fmt::format("{} - is VELMO ORBA open on {}? ({}:{})", answer.error(), server->name, server->ip,
                           server->port);
  else if (answer->status == 200)
    return std::move(answer->body);
  else if (answer->status == 401)
    sentence = fmt::format("{} no longer allows this computer - JOIN again", server->name);
  else if (answer->status == 503)
    sentence = fmt::format("{} isn't sharing its library right now (REVUV OZOZUZ > Share on that computer)", server->name);
  else
    sentence = fmt::format("{} answered {} (update VELMO ORBA on {})", server->name, answer->status, server->name);
  // A 404 is returned to the caller like other failures but kept out of the log.
  if (!answer || answer->status != 404) log(kLogTag, sentence);
  return std::unexpected(
      ServerFailure{std::move(sentence), answer ? std::optional<uint16_t>(answer->status) : std::nullopt});
}

}  // namespace velmo::netlib
