#include "main/setup.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "desktop/event_sink.hpp"
#include "diag/diag_log.hpp"
#include "diag/log_folder.hpp"
#include "diag/watchdog.hpp"
#include "djlib/dj_access.hpp"
#include "djlib/unlisted_songs.hpp"
#include "lyrics/service.hpp"
#include "main/app_config.hpp"
#include "update/self_install.hpp"
#include "update/update_source.hpp"
#include "netlib/net_options.hpp"
#include "netlib/prefetch.hpp"
#include "netlib/srv_routes.hpp"
#include "ownlib/library_db.hpp"
#include "ownlib/own_lib.hpp"
#include "ownlib/scan.hpp"
#include "ownlib/watcher.hpp"
#include "store/store.hpp"
#include "store/take_over.hpp"
#include "tagedit/save_journal.hpp"
#include "util/data_dir.hpp"
#include "util/os_error.hpp"

namespace velmo::main {

using command::AppServices;

namespace {

namespace fs = std::filesystem;

// Without a data folder the run keeps no log at all.
void open_log_folder() {
  const auto dir = app_data_dir();
  if (!dir) return;
  const auto logs = *dir / "logs";
  diag::prepare_log_folder(logs, fs::file_time_type::clock::now());
  diag::set_log_dir(logs);
  diag::write_diag_line(fmt::format("=== velmo {} started", identity().version));
}

// The data folder, or the working folder when it does not resolve. Only our
// own folder is made private; the working folder is left as it is.
fs::path prepare_data_folder() {
  auto dir = app_data_dir();
  if (!dir) return ".";
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (!ec) fs::permissions(*dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) diag::write_diag_line(fmt::format("data folder {}: {}", dir->native(), os_error_text(ec)));
  return *dir;
}

// Creates the own-library state (opening or migrating library.db) and starts
// a scan when music folders are listed.
std::unique_ptr<ownlib::OwnLib> open_own_library(const fs::path& data) {
  auto own = ownlib::new_own_lib(data);
  if (!ownlib::list_roots(own->db()).empty()) ownlib::start_own_scan(*own);
  return own;
}

// Starts the library watcher when the roaming data base resolves. It is
// handed copies (the DJ database's path, library.db's path), the
// process-wide counter and dirty flag and the pages' event sink, never state
// that could go away; the pages hear "vel-lib-watch" when its change text
// moves. A thread that cannot start leaves no watcher; `lib_watch` still
// stamps the DJ database, and the program goes on without change notices.
void start_library_watcher(const fs::path& own_db, desktop::EventSink* events) {
  const auto base = data_base_dir();
  if (!base) return;
  const fs::path dj_db = djlib::dj_library_path(*base);
  ownlib::LibWatcher watcher({.dj_folders = [dj_db] { return djlib::dj_music_folders(dj_db); },
                              .own_roots = [own_db] { return ownlib::list_roots(own_db); }},
                             ownlib::lib_changes, djlib::lib_dirty);
  auto tell_pages = [events] {
    if (events) events->emit_to_all("vel-lib-watch", "null");
  };
  if (auto started = ownlib::start_lib_watcher(dj_db, std::move(watcher), ownlib::watched_db_path(), start_detached,
                                               tell_pages);
      !started)
    diag::write_diag_line(fmt::format("library watcher not started: {}", started.error()));
}

// Starts the music-server client, registers it as `app.server` and gives the
// media server its song and cover routes. A
// VELMO_TEST_NET naming a loopback port keeps every discovery on this
// computer; it is read here, once, and noted in the log.
std::unique_ptr<netlib::NetClient> start_server_client(SetupHost& host, AppServices& app, const fs::path& data) {
  const char* test_net = std::getenv("VELMO_TEST_NET");
  auto [options, note] = netlib::net_options_for(test_net ? std::optional<std::string_view>(test_net) : std::nullopt);
  if (!note.empty()) diag::write_diag_line(note);
  auto client = netlib::netlib_start(app, data, std::move(options));
  // The client lives for the whole run, as the media server's routes do.
  netlib::NetClient* running = client.get();
  host.add_media_route(std::string(netlib::kSongRoute),
                       [running](const media::MediaRequest& r) { return netlib::serve_song(*running, r); });
  host.add_media_route(std::string(netlib::kCoverRoute),
                       [running](const media::MediaRequest& r) { return netlib::serve_cover(*running, r); });
  netlib::prefetch_after_start(*client);
  return client;
}

// The lyrics service the build names, or the loopback one that
// VELMO_TEST_LYRICS_BASE gives; read here, once, and noted in the log.
lyrics::LyricsService choose_lyrics_service() {
  const char* test_base = std::getenv("VELMO_TEST_LYRICS_BASE");
  auto [service, note] =
      lyrics::lyrics_service_for(test_base ? std::optional<std::string_view>(test_base) : std::nullopt);
  if (!note.empty()) diag::write_diag_line(note);
  return service;
}

// The update source the build names, or the loopback one that
// VELMO_TEST_UPDATE_ENDPOINT and VELMO_TEST_UPDATE_PUBKEY give; read here,
// once, and noted in the log.
update::UpdateSource choose_update_source() {
  const auto from_env = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string_view>(value) : std::nullopt;
  };
  auto [source, note] = update::update_source_for(from_env("VELMO_TEST_UPDATE_ENDPOINT"), from_env("VELMO_TEST_UPDATE_PUBKEY"));
  if (!note.empty()) diag::write_diag_line(note);
  return source;
}

// A replacement leaves the previous program beside the new one until the new
// one runs.
void remove_previous_program(const update::SelfInstall* self) {
  if (self && self->remove_previous_program())
    diag::write_diag_line(fmt::format("removed the previous program {}", self->previous_program().native()));
}

}  // namespace

Status setup_app(SetupHost& host, AppServices& app, ManagedStates& states) {
  open_log_folder();
  remove_previous_program(app.self_install);

  // Stamped before the watchdog starts, so its first look measures from here.
  diag::watchdog_heartbeat();
  host.start_watchdog();

  if (auto tray = host.build_tray(); !tray) return tray;
  host.install_thumb_buttons();

  const fs::path data = prepare_data_folder();
  store::migrate_data_folder(data);
  tagedit::remove_stale_song_copies(data);

  host.start_splash_fallback();
  host.set_window_icons();
  host.start_registration(data);

  states.server = start_server_client(host, app, data);
  states.lyrics = choose_lyrics_service();
  app.lyrics = &states.lyrics;
  states.update = choose_update_source();
  app.update_source = &states.update;

  states.own = open_own_library(data);
  app.own = states.own.get();
  start_library_watcher(states.own->db(), app.events);

  // With or without a connection: a missing database only means no history.
  states.store = store::open_store_db(data);
  app.store = states.store.get();
  return {};
}

}  // namespace velmo::main
