#pragma once
// The music-server client as the program runs it: the state, the injected
// network settings, and the requests to the joined server. Setup makes one
// (`netlib_start`) and registers it as the program's `ServerClient`; nothing
// reaches it before that.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "netlib/net_options.hpp"
#include "netlib/net_state.hpp"
#include "netlib/server_client.hpp"

namespace velmo::main {
struct AppServices;
}

namespace velmo::netlib {

// Why a request to the joined server gave no body: the sentence for the
// user, and the HTTP status when the server answered with one other than
// 200 (none for "no music server chosen" and for transport failures).
struct ServerFailure {
  std::string sentence;
  std::optional<uint16_t> status;

  bool operator==(const ServerFailure&) const = default;
};
using ServerAnswer = std::expected<std::string, ServerFailure>;

class NetClient final : public ServerClient {
 public:
  NetClient(std::filesystem::path data_dir, Cfg cfg, std::vector<QueuedPlay> play_queue, NetOptions options);

  bool server_mode_active() override;
  std::string server_name() override;
  bool is_server_song(std::string_view path) override;
  std::optional<std::filesystem::path> find_cached(std::string_view path) override;
  records::Dump server_listing() override;
  void queue_play_report(std::string path) override;
  Result<std::vector<records::PlayStat>> server_play_counts() override;

  NetState& state() { return state_; }
  const NetOptions& options() const { return options_; }

  // A request to the joined server with its token ("{path}?t={token}{extra}",
  // `extra` empty or "&..." already encoded). Answers the body of a 200, or
  // a sentence naming the server. A transport failure looks for the server
  // by name on the network (at most once per gap for the process) and, when
  // it has moved, saves its new address and asks once more there. Sets
  // `online`; logs every failure but a 404.
  ServerAnswer server_get(std::string_view path, std::string_view extra);

  // A line in "server-log.txt", stamped by the client's clock.
  void log(std::string_view tag, std::string_view message);

 private:
  // The joined server at its new address when a discovery finds it moved;
  // none otherwise.
  std::optional<Parent> rediscover();

  NetState state_;
  const NetOptions options_;
  std::mutex rediscovery_mutex_;
  int64_t last_rediscovery_ = 0;
};

// Reads "net.json" (defaults when it is missing or broken; a new identity
// when it holds none), creates "server-cache", loads the queued play
// reports, rewrites "net.json" in its one layout, and registers the client
// as `app.server`. Never fails. The caller keeps the client for the run.
std::unique_ptr<NetClient> netlib_start(main::AppServices& app, const std::filesystem::path& data_dir,
                                        NetOptions options);

}  // namespace velmo::netlib
