/*
 * Builds the status answer, switches between local and server mode, and asks the joined server for
 * its library revision. Both switches go through set_mode, which changes the shared settings under
 * their lock. The status works from one snapshot of those settings, so the mode and server it
 * shows belong together.
 */
#include "netlib/status.hpp"

#include "netlib/discovery.hpp"
#include "netlib/song_cache.hpp"
#include "util/json_tree.hpp"

namespace velmo::netlib {

namespace {

// Sets the mode unless `allowed` refuses the settings; saves the copy after
// the lock is gone.
template <class Allowed>
bool set_mode(NetClient& client, const char* mode, Allowed allowed) {
  Cfg copy;
  {
    auto guard = client.state().lock_cfg();
    // Tested under the same lock as the write, so the stored server cannot vanish between the
    // check and the switch. A refusal changes and saves nothing.
    if (!allowed(guard.cfg())) return false;
    guard.cfg().mode = mode;
    copy = guard.cfg();
  }
  client.state().save_cfg(copy);
  return true;
}

}  // namespace

Json net_status(NetClient& client) {
  const Cfg cfg = client.state().cfg_snapshot();
  const std::string name = pc_name();
  const std::string ip = local_ipv4(client.options().discovery.probe_ip);
  Json parent = nullptr;
  if (cfg.parent)
    parent = Json{{"ip", cfg.parent->ip}, {"port", cfg.parent->port}, {"name", cfg.parent->name}, {"token", ""}};
  const auto parts = client.state().status_parts([&] { return cache_bytes(client.state().data_dir()); });
  // The shift to megabytes drops the remainder: 1,572,864 cached bytes show as 1.
  return Json{{"name", name},
              {"ip", ip},
              {"mode", cfg.mode},
              {"parent", std::move(parent)},
              {"online", parts.online},
              {"cache_mb", cfg.cache_mb},
              {"cached_mb", parts.cache_bytes >> 20},
              {"unsent", parts.unsent},
              {"err", parts.last_error}};
}

void use_local_library(NetClient& client) {
  set_mode(client, "local", [](const Cfg&) { return true; });
}

Status use_server_library(NetClient& client) {
  if (!set_mode(client, "server", [](const Cfg& cfg) { return cfg.parent.has_value(); }))
    return fail("join a music server first");
  return {};
}

std::string net_rev_task(NetClient& client) {
  if (!client.server_mode_active()) return "";
  const auto body = client.server_get("/child/rev", "");
  if (!body) return "";
  const auto answer = read_json_tree(*body);
  if (!answer || !answer->is_object()) return "";
  // Looking up a key needs an object, hence the check above. {"rev":"a1"} gives "a1"; a missing
  // "rev" or a number such as 7 gives "".
  const auto rev = answer->find("rev");
  return rev != answer->end() && rev->is_string() ? rev->get<std::string>() : "";
}

}  // namespace velmo::netlib
