#include "djlib/dj_access.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "util/file_name.hpp"
#include "util/text.hpp"

namespace velmo::djlib {

namespace {

constexpr std::string_view kPieceSeparator = " - ";
// The watcher reads two settings between its cycles; it does not wait long
// for a DJ program that is writing.
constexpr auto kWatchBusyTimeout = std::chrono::milliseconds(500);

bool names_folder(const std::vector<std::string>& folders, std::string_view piece) {
  return std::ranges::find(folders, lower_case(piece)) != folders.end();
}

// The pieces of a file name's base once its leading track number and the
// separators after it are gone, trimmed, empty ones dropped.
std::vector<std::string_view> name_pieces(std::string_view file_name) {
  std::string_view rest = stem_of(file_name);
  size_t start = 0;
  while (start < rest.size() && rest[start] >= '0' && rest[start] <= '9') ++start;
  while (start < rest.size() && std::string_view(" -._").find(rest[start]) != std::string_view::npos) ++start;
  rest.remove_prefix(start);
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto at = rest.find(kPieceSeparator);
    const auto piece = trim_white_space(rest.substr(0, at));
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::string_view::npos) return pieces;
    rest.remove_prefix(at + kPieceSeparator.size());
  }
}

}  // namespace

std::filesystem::path dj_library_path(const std::filesystem::path& folder) {
  return folder / "com.dravik.dj" / "library.db";
}

QueryTimeLimit::QueryTimeLimit(sqlite::Database& db, std::chrono::milliseconds limit)
    : db_(db), deadline_(std::chrono::steady_clock::now() + limit) {
  // Every thousand virtual-machine steps: often enough to stop within a few
  // milliseconds, rare enough to cost nothing measurable.
  sqlite3_progress_handler(db_.handle(), 1000, &QueryTimeLimit::past_deadline, this);
}

QueryTimeLimit::~QueryTimeLimit() { sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr); }

int QueryTimeLimit::past_deadline(void* self) {
  return std::chrono::steady_clock::now() > static_cast<QueryTimeLimit*>(self)->deadline_ ? 1 : 0;
}

std::string dj_setting(sqlite::Database& db, std::string_view key, std::chrono::milliseconds limit) {
  auto st = db.prepare("SELECT v FROM settings WHERE k=?1");
  if (!st) return "";
  st->bind(1, key);
  // A longer value fails the step ("string or blob too big") before it is
  // copied into memory.
  const int length_limit = sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, kDjSettingLimit);
  const QueryTimeLimit time_limit(db, limit);
  const auto step = st->step();
  auto text = step && *step == sqlite::Step::Row ? st->text(0).value_or("") : "";
  sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, length_limit);
  return text;
}

std::vector<std::string> dj_music_folders(const std::filesystem::path& db_file) {
  struct stat info {};
  if (::stat(db_file.c_str(), &info) != 0) return {};
  auto db = sqlite::Database::open(db_file, sqlite::OpenMode::ReadOnly, kWatchBusyTimeout);
  if (!db) return {};
  auto root = dj_setting(*db, "root");
  return {std::move(root), dj_setting(*db, "otf")};
}

std::vector<std::string> path_folder_names(std::string_view path) {
  std::vector<std::string> names;
  bool first = true;
  for (;;) {
    const auto at = path.find_first_of("\\/");
    if (!first) {
      const auto piece = trim_white_space(path.substr(0, at));
      if (!piece.empty()) names.push_back(lower_case(piece));
    }
    first = false;
    if (at == std::string_view::npos) return names;
    path.remove_prefix(at + 1);
  }
}

std::string dj_row_artist(std::string_view artist, std::string_view path, std::string_view file_name) {
  const auto trimmed = trim_white_space(artist);
  // Most songs have a plain artist: the path is split only when it is needed.
  if (!trimmed.empty() && !trimmed.starts_with('0')) return std::string(trimmed);
  const auto folders = path_folder_names(path);
  if (!trimmed.empty() && !names_folder(folders, trimmed)) return std::string(trimmed);
  const auto pieces = name_pieces(file_name);
  if (pieces.size() < 2) return "";
  for (size_t i = 0; i + 1 < pieces.size(); ++i)
    if (!names_folder(folders, pieces[i])) return std::string(pieces[i]);
  return pieces.front().starts_with('0') ? "" : std::string(pieces.front());
}

}  // namespace velmo::djlib
