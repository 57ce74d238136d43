/*
 * Sends one join request and turns the reply into a status text or an error sentence. Transport
 * failures, any HTTP status but 200 and unreadable JSON end the task early with the config
 * untouched. Only "allowed" goes on to store_join and then the prefetch.
 */
#include "netlib/join.hpp"

#include <fmt/format.h>

#include "netlib/discovery.hpp"
#include "netlib/http_get.hpp"
#include "netlib/prefetch.hpp"
#include "util/json_tree.hpp"

namespace velmo::netlib {

namespace {

// A member read by key: only a string counts.
std::optional<std::string> string_member(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object()) return std::nullopt;
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void store_join(NetClient& client, Parent server) {
  Cfg copy;
  {
    // The guard's scope ends before save_cfg, which writes the copy, so this lock isn't held
    // during the save.
    auto guard = client.state().lock_cfg();
    guard.cfg().parent = std::move(server);
    guard.cfg().mode = "server";
    copy = guard.cfg();
  }
  client.state().save_cfg(copy);
}

}  // namespace

Result<std::string> net_join_task(NetClient& client, std::string_view ip, uint16_t port, std::string_view name) {
  const Cfg cfg = client.state().cfg_snapshot();
  // Encoding keeps a name like "A&B" one parameter, as "A%26B".
  const std::string query = fmt::format("/child/join?id={}&name={}", url_encode(cfg.my_id), url_encode(pc_name()));
  auto answer = http_get_text(ip, port, query, client.options().http, kSmallBodyLimit);
  if (!answer) return std::unexpected(answer.error());
  if (answer->status == 503) return fail(fmt::format("{} isn't sharing its library (REVUV OZOZUZ is off there)", name));
  if (answer->status != 200) return fail(fmt::format("{} answered {}", name, answer->status));

  auto body = read_json_tree(answer->body);
  if (!body) return std::unexpected(body.error());
  // A missing or non-string status becomes "", returned as a result and not as a failure.
  std::string status = string_member(*body, "status").value_or("");
  if (status == "allowed") {
    store_join(client, Parent{.ip = std::string(ip),
                              .port = port,
                              .name = string_member(*body, "name").value_or(std::string(name)),
                              .token = string_member(*body, "token").value_or("")});
    // Runs after store_join, when the config already names the new server as parent.
    prefetch_after_join(client);
  }
  return status;
}

}  // namespace velmo::netlib
