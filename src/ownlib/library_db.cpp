#include "ownlib/library_db.hpp"

#include "records/library_row.hpp"

namespace velmo::ownlib {

namespace {

// The schema creates `tracks` without `year`: the migration below is the one
// place that adds it, so old and new files take the same path.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;\n"
    "         CREATE TABLE IF NOT EXISTS roots (path TEXT PRIMARY KEY);\n"
    "         CREATE TABLE IF NOT EXISTS tracks (\n"
    "             path TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', artist TEXT NOT NULL DEFAULT '',\n"
    "             album TEXT NOT NULL DEFAULT '', genre TEXT NOT NULL DEFAULT '', bpm REAL NOT NULL DEFAULT 0,\n"
    "             mkey TEXT NOT NULL DEFAULT '', dur REAL NOT NULL DEFAULT 0, added INTEGER NOT NULL DEFAULT 0,\n"
    "             mtime INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT 0, folder TEXT NOT NULL DEFAULT '');";

constexpr int64_t kUserVersion = 2;

void migrate(sqlite::Database& db) {
  // Fails harmlessly when the column is already there.
  (void)db.exec("ALTER TABLE tracks ADD COLUMN year INTEGER NOT NULL DEFAULT 0;");
  // A zero mtime makes the next scan read every file again and fill `year`.
  // The version is written after the update, so a failed update leaves the
  // file below version 2 and the next opening migrates again.
  (void)db.exec("UPDATE tracks SET mtime=0; PRAGMA user_version=2;");
}

}  // namespace

Result<sqlite::Database> open_library_db(const std::filesystem::path& file) {
  auto db = sqlite::Database::open(file);
  if (!db) return db;
  if (auto schema = db->exec(kSchema); !schema) return std::unexpected(schema.error());
  const auto version = db->user_version();
  if (!version || *version < kUserVersion) migrate(*db);
  return db;
}

namespace {

// Appends the roots as far as they can be read; the error says why the list
// may be short.
Status append_roots(const std::filesystem::path& file, std::vector<std::string>& roots) {
  auto db = open_library_db(file);
  if (!db) return std::unexpected(db.error());
  auto st = db->prepare("SELECT path FROM roots ORDER BY lower(path)");
  if (!st) return std::unexpected(st.error());
  for (;;) {
    const auto step = st->step();
    if (!step) return std::unexpected(step.error());
    if (*step == sqlite::Step::Done) return {};
    if (auto path = st->text(0)) roots.push_back(std::move(*path));
  }
}

}  // namespace

Result<std::vector<std::string>> read_roots(const std::filesystem::path& file) {
  std::vector<std::string> roots;
  if (auto read = append_roots(file, roots); !read) return std::unexpected(read.error());
  return roots;
}

std::vector<std::string> list_roots(const std::filesystem::path& file) {
  std::vector<std::string> roots;
  (void)append_roots(file, roots);
  return roots;
}

OwnTracks read_own_tracks(const std::filesystem::path& file) {
  OwnTracks read;
  auto db = open_library_db(file);
  if (!db) {
    read.error = db.error();
    return read;
  }
  // The own library hides nothing: `hidden` is always 0.
  auto st = db->prepare("SELECT path,title,artist,album,genre,bpm,mkey,dur,added,0,folder,year FROM tracks");
  if (!st) {
    read.error = st.error();
    return read;
  }
  for (;;) {
    // A step that fails midway keeps the rows before it, with the reason the
    // list is short.
    const auto step = st->step();
    if (!step) {
      read.error = step.error();
      return read;
    }
    if (*step == sqlite::Step::Done) return read;
    if (auto row = records::read_library_row(*st, records::kLibraryRowColumns)) read.rows.push_back(std::move(*row));
  }
}

}  // namespace velmo::ownlib
