// The `library` answer for a large invented DJ library stays byte for byte
// the same as the listing code gets faster: the answer's hash was taken once
// from the straightforward reader, and the answer reads back through the
// server listing reader into the same text.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "djlib/dj_access.hpp"
#include "djlib/dj_reader.hpp"
#include "djlib/dump_json.hpp"
#include "djlib/listing.hpp"
#include "netlib/listing_reader.hpp"
#include "support/temp_folder.hpp"
#include "util/sqlite.hpp"

namespace fs = std::filesystem;
using namespace velmo::djlib;
using velmo::records::Row;
using velmo::sqlite::Database;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;

namespace {

constexpr int kSongs = 10000;
// Folders whose every song is gone, and one song in seven gone elsewhere.
constexpr int kGoneFolderEvery = 9;
constexpr int kSongsPerFolder = 100;

uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  return hash;
}

std::string song_path(const fs::path& music, int i) {
  return (music / fmt::format("Folder {:02}", i / kSongsPerFolder) / fmt::format("{:04} - Song {}.mp3", i % 97, i))
      .string();
}

bool is_gone(int i) { return (i / kSongsPerFolder) % kGoneFolderEvery == 4 || i % 7 == 3; }

// Every kind of row the reader treats apart: hidden, blank titles, artists
// from the file name or a numbered folder, unreadable rows, NULL years,
// numbers in every written form, text that needs escapes, and gone files.
void make_library(const fs::path& base) {
  const fs::path music = base / "music";
  for (int i = 0; i < kSongs; ++i)
    if (!is_gone(i)) write_file(song_path(music, i), "");
  const auto file = dj_library_path(base);
  fs::create_directories(file.parent_path());
  auto db = std::move(*Database::open(file));
  ASSERT_TRUE(db.exec("CREATE TABLE tracks (path, title, artist, album, genre, bpm, mkey, duration, added, hidden,"
                      " folder, filename, year); PRAGMA user_version=12; BEGIN"));
  auto st = std::move(*db.prepare("INSERT INTO tracks VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)"));
  const double numbers[] = {0, 120, 128.5, 1e-7, 0.000123, 1e16, 123456789012345680.0, -3.25, 1.0 / 3, 99.99};
  for (int i = 0; i < kSongs; ++i) {
    st.reset();
    const auto name = fmt::format("{:02} - Artist {} - Song {}.mp3", i % 97, i % 41, i);
    const std::string title = i % 13 == 0 ? "  " : fmt::format("Sóng \"{}\"\t\\ {}", i, i % 5 ? "" : "\x01");
    const std::string artist = i % 17 == 0 ? "" : i % 19 == 0 ? fmt::format("{:04}", i % 97) : fmt::format(" Artist {} ", i % 41);
    st.bind(1, song_path(base / "music", i)).bind(2, title).bind(3, artist).bind(4, fmt::format("Album {}", i / 50));
    st.bind(5, i % 3 ? "House" : "Déjà vu").bind(6, numbers[i % 10]).bind(7, i % 24 ? "8A" : "");
    st.bind(8, numbers[(i / 10) % 10] + 180).bind(9, int64_t{1700000000} + i).bind(10, i % 11 == 0 ? 1 : 0);
    st.bind(11, fmt::format("Folder {:02}", i / kSongsPerFolder)).bind(12, name);
    if (i % 23 == 0)
      st.bind_null(13);
    else
      st.bind(13, 1980 + i % 45);
    if (i % 29 == 0) st.bind_null(3);  // unreadable: left out, not counted gone
    ASSERT_TRUE(st.run());
  }
  ASSERT_TRUE(db.exec("COMMIT"));
}

std::string upper_case(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The answer with the test's own folder, in either case, written as "@", so
// that it hashes the same in every run.
std::string portable(std::string answer, const fs::path& base) {
  for (const auto& folder : {base.string(), upper_case(base.string())})
    for (size_t at; (at = answer.find(folder)) != std::string::npos;) answer.replace(at, folder.size(), "@");
  return answer;
}

}  // namespace

TEST(LargeAnswer, DjAndJoinedAnswersKeepTheirBytes) {
  TempFolder dir;
  make_library(dir.path());
  const auto dj = load_dj_library(dir.path());
  ASSERT_TRUE(dj.found) << dj.error;
  const std::string dj_answer = dump_to_json(dj);

  // Own songs: every third DJ song again in upper case, and songs of their own.
  std::vector<Row> own;
  for (int i = 0; i < kSongs; i += 3) {
    own.push_back({.path = upper_case(song_path(dir.path() / "music", i)), .title = "own"});
    own.push_back({.path = (dir.path() / fmt::format("own {}.mp3", i)).string(), .title = "own", .added = i});
  }
  const std::string joined_answer = dump_to_json(join_listings(dj, std::move(own)));

  EXPECT_EQ(dj.dead, 2289u);
  EXPECT_EQ(dj.tracks.size(), 7366u);
  EXPECT_EQ(fnv1a(portable(dj_answer, dir.path())), 5127585506276075357u);
  EXPECT_EQ(fnv1a(portable(joined_answer, dir.path())), 13185005361025306436u);

  for (const auto* answer : {&dj_answer, &joined_answer}) {
    const auto read = velmo::netlib::parse_dump(*answer);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(dump_to_json(*read), *answer) << "the server listing reader reads the answer back to the same text";
  }
}
