#include "main/setup.hpp"

#include <fmt/format.h>

#include <system_error>
#include <thread>

#include "diag/diag_log.hpp"
#include "diag/log_folder.hpp"
#include "diag/watchdog.hpp"
#include "ownlib/library_db.hpp"
#include "ownlib/own_lib.hpp"
#include "ownlib/scan.hpp"
#include "store/store.hpp"
#include "store/take_over.hpp"
#include "util/data_dir.hpp"
#include "util/os_error.hpp"

namespace velmo::main {

namespace {

namespace fs = std::filesystem;

// Without a data folder the run keeps no log at all.
void open_log_folder() {
  const auto dir = app_data_dir();
  if (!dir) return;
  const auto logs = *dir / "logs";
  diag::prepare_log_folder(logs, fs::file_time_type::clock::now());
  diag::set_log_dir(logs);
  diag::write_diag_line("=== velmo 0.1.20 started");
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

// Start-up work of subsystems that are wired in here as they land; until
// then each of these does nothing.
void register_explorer_menu(const fs::path&) {}
void netlib_start(const fs::path&) {}
void prefetch_after_start() {}
void start_lib_watcher(const fs::path&) {}

// The managed states live for the whole run and are never replaced.
std::unique_ptr<ownlib::OwnLib> g_own_lib;
std::unique_ptr<store::Store> g_store;

// Creates the own-library state (opening or migrating library.db), starts a
// scan when music folders are listed, and registers the state.
void open_own_library(const fs::path& data, AppServices& app) {
  g_own_lib = ownlib::new_own_lib(data);
  if (!ownlib::list_roots(g_own_lib->db()).empty()) ownlib::start_own_scan(*g_own_lib);
  app.own = g_own_lib.get();
}

// Opens velmo.db into the storage state and registers it, with or without a
// connection.
void open_store_db(const fs::path& data, AppServices& app) {
  g_store = store::open_store_db(data);
  app.store = g_store.get();
}

}  // namespace

Status setup_app(SetupHost& host, AppServices& app) {
  open_log_folder();

  // Stamped before the watchdog starts, so its first look measures from here.
  diag::watchdog_heartbeat();
  host.start_watchdog();

  if (auto tray = host.build_tray(); !tray) return tray;
  host.install_thumb_buttons();

  const fs::path data = prepare_data_folder();
  store::migrate_data_folder(data);

  host.start_splash_fallback();
  host.set_window_icons();

  std::thread(register_explorer_menu, data).detach();

  netlib_start(data);
  std::thread(prefetch_after_start).detach();

  open_own_library(data, app);

  // The DJ program's library is watched where it lives; no base, no watcher.
  if (auto dj = sibling_data_dir("com.dravik.dj")) start_lib_watcher(*dj / "library.db");

  open_store_db(data, app);
  return {};
}

}  // namespace velmo::main
