// How fast the library listing is on a large DJ library: makes a DJ
// library.db of N rows (each song an empty file, so the existence test stats
// real files) and an own library.db of N/2 rows, half of whose paths the DJ
// library also holds in another letter case; then reports `library` with
// "dv" and "both" and the listing writer alone: wall and processor time,
// answer bytes and the peak memory of each run, each listing beside its
// floor measured in the same run: the bare SQLite read of the same query
// (every column stepped over, no conversion) and one `stat` of each path.
//
//   bench_dj_library [N]      (N defaults to 100000)
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "djlib/dj_access.hpp"
#include "djlib/dj_reader.hpp"
#include "djlib/dump_json.hpp"
#include "djlib/listing.hpp"
#include "elapsed.hpp"
#include "main/reply_envelope.hpp"
#include "netlib/server_client.hpp"
#include "ownlib/own_lib.hpp"
#include "peak_memory.hpp"
#include "support/temp_folder.hpp"
#include "util/sqlite.hpp"

namespace fs = std::filesystem;
using namespace velmo::bench;
using velmo::sqlite::Database;

namespace {

std::string song_path(const fs::path& music, int i) {
  return (music / ("Folder " + std::to_string(i / 1000)) / ("Artist " + std::to_string(i % 500) + " - Song " +
                                                             std::to_string(i) + ".mp3"))
      .string();
}

bool fill(Database& db, const std::string& create, const std::string& insert, int count,
          const std::function<std::string(int)>& path_of) {
  if (!db.exec(create) || !db.exec("BEGIN")) return false;
  auto st = db.prepare(insert);
  if (!st) return false;
  for (int i = 0; i < count; ++i) {
    st->reset();
    if (!st->bind(1, path_of(i)).bind(2, "Song " + std::to_string(i)).bind(3, 60.0 + i % 120).run()) return false;
  }
  return static_cast<bool>(db.exec("COMMIT"));
}

constexpr int kTrackColumns = 13;

// The process's processor time, all threads: on a loaded machine the wall
// time says little.
double processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Wall and processor seconds.
struct Seconds {
  double wall = 0;
  double processor = 0;
};

// What any listing of the DJ library must at least do: step through the
// tracks query touching each column as stored, and stat each path.
Seconds floor_seconds(const fs::path& dj_file) {
  const auto start = Clock::now();
  const double processor_start = processor_seconds();
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(dj_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db,
                         "SELECT path,title,artist,album,genre,bpm,mkey,duration,added,hidden,folder,filename,year"
                         " FROM tracks",
                         -1, &st, nullptr) == SQLITE_OK) {
    size_t touched = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int column = 0; column < kTrackColumns; ++column) touched += sqlite3_column_type(st, column);
      struct stat info {};
      touched += ::stat(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), &info) == 0;
    }
    if (touched == 0) std::fprintf(stderr, "the floor read nothing\n");
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return {seconds_since(start), processor_seconds() - processor_start};
}

template <typename Body>
void report(const char* what, Seconds floor, Body body) {
  reset_peak_memory();
  const auto start = Clock::now();
  const double processor_start = processor_seconds();
  const size_t bytes = body();
  const double seconds = seconds_since(start), processor = processor_seconds() - processor_start;
  std::printf("%-22s %7.3f s (processor %.3f s)  %10zu bytes  peak %.1f MiB", what, seconds, processor, bytes,
              peak_memory_mib());
  if (floor.wall > 0)
    std::printf("  floor %.3f s (processor %.3f s), %.2fx floor (processor %.2fx)", floor.wall, floor.processor,
                seconds / floor.wall, processor / floor.processor);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
  const velmo::test_support::TempFolder temp;
  const fs::path music = temp.path() / "music";
  ::setenv("XDG_DATA_HOME", temp.path().c_str(), 1);

  const auto generating = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (i % 1000 == 0) fs::create_directories(fs::path(song_path(music, i)).parent_path());
    const int fd = ::open(song_path(music, i).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) ::close(fd);
  }
  const auto dj_file = velmo::djlib::dj_library_path(temp.path());
  fs::create_directories(dj_file.parent_path());
  auto dj = Database::open(dj_file);
  const bool dj_made =
      dj && fill(*dj,
                 "CREATE TABLE tracks (path TEXT, title TEXT, artist TEXT, album TEXT, genre TEXT, bpm REAL,"
                 " mkey TEXT, duration REAL, added INTEGER, hidden INTEGER, folder TEXT, filename TEXT,"
                 " year INTEGER); PRAGMA user_version=12;",
                 "INSERT INTO tracks VALUES (?1, ?2, 'Artist', 'Album', 'House', ?3, '8A', 215.25, 1700000000, 0,"
                 " 'Folder', 'x.mp3', 2020)",
                 count, [&](int i) { return song_path(music, i); });
  fs::create_directories(temp.path() / "own");
  const auto own = velmo::ownlib::new_own_lib(temp.path() / "own");
  auto own_db = Database::open(own->db());
  // Even rows repeat a DJ path in upper case; odd ones are the own folders' alone.
  const bool own_made =
      own_db && fill(*own_db, "SELECT 1",
                     "INSERT INTO tracks (path, title, bpm, added, mtime, size) VALUES (?1, ?2, ?3, 1, 1, 1)",
                     count / 2, [&](int i) {
                       if (i % 2) return (temp.path() / "own" / (std::to_string(i) + ".mp3")).string();
                       auto path = song_path(music, i);
                       for (auto& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                       return path;
                     });
  if (!dj_made || !own_made) {
    std::fprintf(stderr, "could not make the libraries\n");
    return 1;
  }
  dj = std::unexpected(std::string());
  own_db = std::unexpected(std::string());
  std::printf("generated %d DJ rows and %d own rows in %.1f s\n", count, count / 2, seconds_since(generating));

  auto& server = velmo::netlib::never_joined_client();
  size_t dv_rows = 0, both_rows = 0;
  // Warm: every figure below reads from the page cache.
  floor_seconds(dj_file);
  const Seconds floor = floor_seconds(dj_file);
  report("library \"dv\"", floor, [&] {
    const auto listing = velmo::djlib::library_listing("dv", own->db(), server);
    dv_rows = listing.tracks.size();
    return velmo::djlib::dump_to_json(listing).size();
  });
  report("library \"both\"", floor, [&] {
    const auto listing = velmo::djlib::library_listing("both", own->db(), server);
    both_rows = listing.tracks.size();
    return velmo::djlib::dump_to_json(listing).size();
  });
  const auto listing = velmo::djlib::load_dj_library(temp.path());
  report("dump_to_json alone", {}, [&] { return velmo::djlib::dump_to_json(listing).size(); });
  // The bridge's reply: the answer becomes its envelope in its own buffer
  // when the writer left room, so no second buffer of its size is made.
  report("answer in its envelope", {}, [&] {
    auto answer = velmo::djlib::dump_to_json(listing);
    const void* buffer = answer.data();
    const auto envelope = velmo::main::reply_envelope(std::move(answer));
    std::printf("(%s) ", envelope.data() == buffer ? "same buffer, bytes moved once" : "copied into a new buffer");
    return envelope.size();
  });
  std::printf("rows: dv %zu, both %zu\n", dv_rows, both_rows);
  return dv_rows == static_cast<size_t>(count) ? 0 : 1;
}
