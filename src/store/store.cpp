#include "store/store.hpp"

#include <fmt/format.h>

#include <system_error>

#include "diag/diag_log.hpp"
#include "netlib/server_client.hpp"
#include "store/settings_file.hpp"

namespace velmo::store {

namespace {

// Run as one batch: the first statement that fails ends it. A taken-over
// database that already has the table and index gains nothing.
constexpr std::string_view kSchema =
    "PRAGMA journal_mode=WAL;\n"
    "CREATE TABLE IF NOT EXISTS plays (path TEXT NOT NULL, ts INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS ix_plays_path ON plays(path);";

}  // namespace

Store::Store(std::filesystem::path data_dir, std::optional<sqlite::Database> db,
             std::optional<std::filesystem::path> settings_kept_aside)
    : data_dir_(std::move(data_dir)),
      settings_saves_(data_dir_),
      settings_kept_aside_(std::move(settings_kept_aside)),
      db_(std::move(db)) {}

void Store::insert_play(std::string_view path, int64_t ts) {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  auto stmt = db_->prepare("INSERT INTO plays (path, ts) VALUES (?1, ?2)");
  if (!stmt) return;
  (void)stmt->bind(1, path).bind(2, ts).run();
}

std::vector<records::PlayStat> Store::play_stats() {
  std::vector<records::PlayStat> out;
  std::lock_guard lock(mutex_);
  if (!db_) return out;
  auto stmt = db_->prepare("SELECT path, COUNT(*), MAX(ts) FROM plays GROUP BY path");
  if (!stmt) return out;
  for (;;) {
    auto step = stmt->step();
    if (!step || *step == sqlite::Step::Done) break;  // an error keeps what was read before it
    auto path = stmt->text(0);
    auto count = stmt->integer(1);
    auto last = stmt->integer(2);
    if (!path || !count || !last) continue;
    out.push_back({std::move(*path), *count, *last});
  }
  return out;
}

std::unique_ptr<Store> open_store_db(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  std::filesystem::create_directories(data_dir / "Skins", ec);
  auto settings_kept_aside = keep_unreadable_settings_aside(data_dir);
  const auto file = data_dir / "velmo.db";
  std::optional<sqlite::Database> db;
  auto opened = sqlite::Database::open(file);
  // A file that cannot be used stays as it is: the run goes on without a
  // history, and the log says why.
  Status ready = opened ? opened->exec(kSchema) : Status(std::unexpected(opened.error()));
  if (!ready) diag::write_diag_line(fmt::format("{}: {}", file.native(), ready.error()));
  if (opened) db = std::move(*opened);
  return std::make_unique<Store>(data_dir, std::move(db), std::move(settings_kept_aside));
}

int64_t unix_seconds(std::chrono::system_clock::time_point t) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  return s < 0 ? 0 : static_cast<int64_t>(s);
}

void record_play(Store& store, netlib::ServerClient& server, std::string_view path,
                 std::chrono::system_clock::time_point now) {
  store.insert_play(path, unix_seconds(now));
  // The store's mutex is released by now, so it is never held together with
  // a lock of the music-server client.
  if (server.server_mode_active() && server.is_server_song(path)) server.queue_play_report(std::string(path));
}

}  // namespace velmo::store
