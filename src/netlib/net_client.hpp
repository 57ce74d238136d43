#pragma once
// The music-server client as the program runs it: the state, the injected
// network settings, and the requests to the joined server. Setup makes one
// (`netlib_start`) and registers it as the program's `ServerClient`; nothing
// reaches it before that.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "netlib/background_work.hpp"
#include "netlib/net_options.hpp"
#include "netlib/net_state.hpp"
#include "netlib/server_client.hpp"
#include "netlib/song_cache.hpp"

namespace velmo::command {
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
  // Stops the background work and waits for it: it reaches into the state.
  ~NetClient() override;

  bool server_mode_active() override;
  std::string server_name() override;
  bool is_server_song(std::string_view path) override;
  std::optional<std::filesystem::path> find_cached(std::string_view path) override;
  records::Dump server_listing() override;
  void queue_play_report(std::string path) override;
  Result<std::vector<records::PlayStat>> server_play_counts() override;

  NetState& state() { return state_; }
  const NetOptions& options() const { return options_; }
  BackgroundWork& background() { return background_; }

  // A request to the joined server with its token ("{path}?t={token}{extra}",
  // `extra` empty or "&..." already encoded). Answers the body of a 200, or
  // a sentence naming the server. A transport failure looks for the server
  // by name on the network (at most once per gap for the process) and, when
  // it has moved, saves its new address and asks once more there. Sets
  // `online`; logs every failure but a 404. A record's answer is read within
  // the small limits (1 MiB, `options.http`), a list's (the listing, the
  // play counts) within the large ones (256 MiB, `options.list_http`).
  enum class Answer { Record, List };
  ServerAnswer server_get(std::string_view path, std::string_view extra, Answer kind = Answer::Record);

  // A line in "server-log.txt", stamped by the client's clock.
  void log(std::string_view tag, std::string_view message);

  // The song cache's index (key to copy), at most 3 s old unless invalidated.
  std::map<std::string, std::filesystem::path> cache_index();
  void invalidate_cache_index();

  // The local copy of a server song, downloaded first when the server's
  // version of it is not cached; the indexed copy when the server cannot say
  // which version it holds. One download per song at a time: later callers
  // wait for it. Fails with a sentence for the user, or with kAbandoned
  // once `stop` says the song is no longer wanted (the download then ends).
  Result<std::filesystem::path> fetch_server_file(std::string_view path, const StopCheck& stop = {});

  // Sends the queued play reports in order until one fails (a report the
  // server answers 404 is dropped and the walk goes on), then puts the
  // unsent ones back ahead of the queue and rewrites "server-plays.json".
  // Never fails towards its caller.
  void flush_plays();

  // Brings the cache under its limit, never deleting `keep`.
  void prune_cache(const std::optional<std::filesystem::path>& keep);

  // The `net_cache` body: the limit bounded to 256..524288 MiB, saved, and
  // the cache pruned to it.
  void set_cache_limit(uint64_t mb);

 private:
  // Streams "/child/file" into the copy's ".part" file and renames it.
  Status download(std::string_view path, const std::filesystem::path& file, const FileStat& stat,
                  const StopCheck& stop);

  // The joined server at its new address when a discovery finds it moved;
  // none otherwise.
  std::optional<Parent> rediscover();

  NetState state_;
  const NetOptions options_;
  CacheIndex cache_index_;
  std::mutex rediscovery_mutex_;
  int64_t last_rediscovery_ = 0;
  // Last, so that it stops before anything it uses goes.
  BackgroundWork background_;
};

// Reads "net.json" (defaults when it is missing or broken; a new identity
// when it holds none), creates "server-cache", loads the queued play
// reports, rewrites "net.json" in its one layout, and registers the client
// as `app.server`. Never fails. The caller keeps the client for the run.
std::unique_ptr<NetClient> netlib_start(command::AppServices& app, const std::filesystem::path& data_dir,
                                        NetOptions options);

}  // namespace velmo::netlib
