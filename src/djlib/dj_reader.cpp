#include "djlib/dj_reader.hpp"

#include <fmt/format.h>

#include "djlib/dj_access.hpp"
#include "djlib/song_files.hpp"
#include "djlib/unlisted_songs.hpp"
#include "records/library_row.hpp"
#include "records/list_bounds.hpp"
#include "util/data_dir.hpp"
#include "util/caseless_text_set.hpp"
#include "util/huge_pages.hpp"
#include "util/sqlite.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::djlib {

namespace {

// The library row's columns, the file name, then the year.
constexpr std::string_view kTracksQuery =
    "SELECT path,title,artist,album,genre,bpm,mkey,duration,added,hidden,folder,filename,year FROM tracks";
// For DJ databases from before the `hidden` and `year` columns.
constexpr std::string_view kTracksFallbackQuery =
    "SELECT path,title,artist,album,genre,bpm,mkey,duration,added,0,folder,filename,0 FROM tracks";
constexpr int kFileNameColumn = records::kLibraryRowColumns;
constexpr int kYearColumn = kFileNameColumn + 1;
constexpr auto kBusyTimeout = std::chrono::milliseconds(2000);

std::string prepare_failure(const sqlite::Database& db, std::string_view sql) {
  if (const auto offset = db.error_offset())
    return fmt::format("{} in {} at offset {}", db.error_text(), sql, *offset);
  return db.error_text();
}

// One row of the tracks query as the listing shows it: a blank title gives
// way to the file name, and the artist may come from the names. Nothing when
// any column has a type it may not have.
std::optional<records::Row> read_row(const sqlite::Statement& st) {
  auto row = records::read_library_row(st, kYearColumn);
  auto file_name = st.text(kFileNameColumn, records::kListTextBytes);
  if (!row || !file_name) return std::nullopt;
  row->artist = dj_row_artist(row->artist, row->path, *file_name);
  if (trim_white_space(row->title).empty()) row->title = std::move(*file_name);
  records::cut_row_texts(*row);
  return row;
}

// Room for every song up front, the unlisted ones and `room_after` more
// included: a list that regrows moves each record. The highest row id is
// found without a scan (a count reads the whole table) and bounds the songs
// unless rows were given ids of their own; no song takes less than 16 bytes
// of the file, which bounds it too. A query that fails leaves the list to grow.
void reserve_rows(sqlite::Database& db, const std::filesystem::path& file, std::vector<records::Row>& rows,
                  size_t room_after) {
  auto highest = db.prepare("SELECT max(rowid) FROM tracks");
  if (!highest) return;
  const auto step = highest->step();
  if (!step || *step != sqlite::Step::Row) return;
  const auto last_id = highest->integer(0);
  std::error_code ec;
  const auto file_bytes = std::filesystem::file_size(file, ec);
  if (!last_id || *last_id <= 0 || ec) return;
  const auto songs = std::min(static_cast<uint64_t>(*last_id), file_bytes / 16);
  reserve_on_huge_pages(rows, static_cast<size_t>(songs) + kMostUnlistedSongs + room_after);
}

}  // namespace

records::Dump load_dj_library(const std::filesystem::path& folder, std::chrono::milliseconds query_limit,
                              size_t room_after) {
  const auto file = dj_library_path(folder);
  records::Dump dump;
  dump.db = to_valid_utf8(file.native());
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)) || ec) {
    dump.error = "Dravik library not found";
    return dump;
  }
  if (!is_valid_utf8(file.native())) {
    dump.error = "Invalid path: " + dump.db;
    return dump;
  }
  auto db = sqlite::Database::open_with_code(file, sqlite::OpenMode::ReadOnly, kBusyTimeout);
  if (!db) {
    dump.error = db.error().message;
    if ((db.error().code & 0xff) == SQLITE_CANTOPEN) dump.error += ": " + dump.db;
    return dump;
  }
  dump.found = true;
  dump.schema = db->user_version().value_or(0);
  dump.root = dj_setting(*db, "root", query_limit);
  dump.otf = dj_setting(*db, "otf", query_limit);
  auto st = db->prepare(kTracksQuery);
  if (!st) {
    st = db->prepare(kTracksFallbackQuery);
    if (!st) {
      dump.error = prepare_failure(*db, kTracksFallbackQuery);
      return dump;
    }
  }
  const QueryTimeLimit time_limit(*db, query_limit);
  reserve_rows(*db, file, dump.tracks, room_after);
  for (;;) {
    const auto step = st->step();
    if (!step) {
      // Interrupted at the time limit or a broken page: a list cut short
      // would look whole, so the listing says why instead.
      dump.error = step.error();
      dump.tracks.clear();
      return dump;
    }
    if (*step == sqlite::Step::Done) break;
    if (auto row = read_row(*st)) dump.tracks.push_back(std::move(*row));
  }
  const auto exists = song_files_exist(dump.tracks);
  size_t kept = 0;
  for (size_t i = 0; i < dump.tracks.size(); ++i) {
    if (!exists[i]) continue;
    if (kept != i) dump.tracks[kept] = std::move(dump.tracks[i]);
    ++kept;
  }
  dump.dead = dump.tracks.size() - kept;
  dump.tracks.resize(kept);
  CaselessTextSet known;
  known.reserve(dump.tracks.size());
  for (const auto& row : dump.tracks) known.insert(row.path);
  auto unlisted = unlisted_dj_rows(dump.root, dump.otf, known);
  dump.tracks.insert(dump.tracks.end(), std::make_move_iterator(unlisted.begin()),
                     std::make_move_iterator(unlisted.end()));
  return dump;
}

records::Dump load_dj_library_roaming(size_t room_after) {
  const auto base = data_base_dir();
  if (!base) return {.error = "unknown path"};
  return load_dj_library(*base, kDjQueryTimeLimit, room_after);
}

}  // namespace velmo::djlib
