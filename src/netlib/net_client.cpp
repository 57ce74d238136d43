/*
 * Builds the client from the files in the data folder and answers its simple questions from the
 * shared state and the cache index. Start-up reads the settings and the queued plays first, since
 * both move into the client, and registers the client last.
 */
#include "netlib/net_client.hpp"

#include <system_error>

#include "command/app_services.hpp"
#include "netlib/server_log.hpp"
#include "netlib/song_cache.hpp"
#include "util/file_text.hpp"

namespace velmo::netlib {

NetClient::NetClient(std::filesystem::path data_dir, Cfg cfg, std::vector<QueuedPlay> play_queue, NetOptions options)
    : state_(std::move(data_dir), std::move(cfg), std::move(play_queue)),
      options_(std::move(options)),
      cache_index_(options_.monotonic_now),
      background_(options_.start_thread, options_.sleep) {}

NetClient::~NetClient() { background_.close_and_wait(); }

bool NetClient::server_mode_active() { return state_.server_mode_active(); }

std::string NetClient::server_name() { return state_.server_name(); }

// A cached copy is enough, so a song counts even when the loaded listing lacks it; the index is
// asked only then.
bool NetClient::is_server_song(std::string_view path) {
  return state_.in_server_listing(path) || find_cached(path).has_value();
}

std::optional<std::filesystem::path> NetClient::find_cached(std::string_view path) {
  return cache_index_.find(cache_folder(state_.data_dir()), cache_key(path));
}

void NetClient::log(std::string_view tag, std::string_view message) {
  server_log(state_, tag, message, options_.unix_now());
}

std::unique_ptr<NetClient> netlib_start(command::AppServices& app, const std::filesystem::path& data_dir,
                                        NetOptions options) {
  // Nothing of a broken file survives: the defaults stand in as a whole.
  Cfg cfg;
  if (auto text = read_file_text(data_dir / "net.json"))
    if (auto read = read_cfg(*text)) cfg = std::move(*read);
  // Runs for a missing or broken file too; the save below keeps the new identity for the next
  // start.
  if (cfg.my_id.empty()) cfg.my_id = new_identity();

  std::error_code ignored;
  std::filesystem::create_directories(cache_folder(data_dir), ignored);

  std::vector<QueuedPlay> queue;
  if (auto text = read_file_text(data_dir / "server-plays.json"))
    if (auto read = read_play_queue(*text)) queue = std::move(*read);

  auto client = std::make_unique<NetClient>(data_dir, std::move(cfg), std::move(queue), std::move(options));
  // `cfg` was moved into the client above, so the text is written from the client's copy.
  client->state().save_cfg(client->state().cfg_snapshot());
  // A plain pointer: the caller's `unique_ptr` alone keeps the client alive.
  app.server = client.get();
  return client;
}

}  // namespace velmo::netlib
