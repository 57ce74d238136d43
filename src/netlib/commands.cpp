/*
 * Connects the server panel's commands to the music client. Each handler goes through with_client,
 * which takes the client from the application's server slot, and then turns the result of a
 * discovery, status or library call into a command answer or an error. The handlers keep no state
 * of their own.
 */
#include "netlib/commands.hpp"

#include "netlib/discovery.hpp"
#include "netlib/join.hpp"
#include "netlib/net_client.hpp"
#include "netlib/status.hpp"

namespace velmo::netlib {

using command::answer;
using command::answer_null;
using command::CommandContext;
using command::CommandResult;

namespace {

// Setup registers the client before the event loop delivers any command,
// so a command never finds the client missing in the running program.
template <class Body>
CommandResult with_client(CommandContext& c, Body body) {
  // The cast gives null both for an empty slot and for a server of another type, so both end in
  // the same error.
  auto* client = dynamic_cast<NetClient*>(c.app.server);
  if (!client) return fail("the music server client is not running");
  return body(*client);
}

}  // namespace

CommandResult cmd_net_find(CommandContext& c) {
  return with_client(c, [](NetClient& client) {
    Json servers = Json::array();
    // Holds the calling thread for the listening window, 1800 ms by default. When nobody answers,
    // the result is an empty array and not an error.
    for (const auto& s : discover_servers(client.options().discovery))
      servers.push_back(Json{{"ip", s.ip}, {"port", s.port}, {"name", s.name}});
    return answer(servers);
  });
}

CommandResult cmd_net_join(CommandContext& c) {
  // The return type is written out because a lambda cannot deduce one from returns of differing
  // types; fail's and answer's results both convert to this one.
  return with_client(c, [&](NetClient& client) -> CommandResult {
    auto status = net_join_task(client, c.args.text("ip"), c.args.port("port"), c.args.text("name"));
    if (!status) return fail(status.error());
    return answer(Json(*status));
  });
}

CommandResult cmd_net_state(CommandContext& c) {
  return with_client(c, [](NetClient& client) { return answer(net_status(client)); });
}

CommandResult cmd_net_local(CommandContext& c) {
  return with_client(c, [](NetClient& client) {
    use_local_library(client);
    return answer_null();
  });
}

CommandResult cmd_net_server(CommandContext& c) {
  return with_client(c, [](NetClient& client) -> CommandResult {
    if (auto switched = use_server_library(client); !switched) return fail(switched.error());
    return answer_null();
  });
}

CommandResult cmd_net_cache(CommandContext& c) {
  return with_client(c, [&](NetClient& client) {
    client.set_cache_limit(c.args.unsigned_integer("mb"));
    return answer_null();
  });
}

CommandResult cmd_net_rev(CommandContext& c) {
  return with_client(c, [](NetClient& client) { return answer(Json(net_rev_task(client))); });
}

}  // namespace velmo::netlib
