/*
 * Runs library_listing against real SQLite files. The Libraries fixture points XDG_DATA_HOME at a
 * temporary folder, makes an own library there and, when asked, a DJ library at the path
 * dj_library_path gives. The tests then pass a source word, the own database's path and a
 * FakeServerClient to library_listing and look at the Dump that comes back. They cover the choice
 * of source, the join of both libraries, a missing or damaged one, and a joined server whose
 * listing replaces the local ones. The fixture has to outlive the call, since it holds the folder
 * and the variable.
 */
#include "djlib/listing.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "djlib/dj_access.hpp"
#include "djlib/dump_json.hpp"
#include "ownlib/own_lib.hpp"
#include "support/env_var.hpp"
#include "support/fake_server_client.hpp"
#include "support/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace velmo::djlib;
using velmo::records::Dump;
using velmo::records::Row;
using velmo::sqlite::Database;
using velmo::test_support::EnvVar;
using velmo::test_support::FakeServerClient;
using velmo::test_support::TempFolder;
using velmo::test_support::write_file;

namespace {

// Keeps the row order, so comparing with a vector checks the order of the listing as well as its
// content.
std::vector<std::string> paths_of(const Dump& dump) {
  std::vector<std::string> paths;
  for (const auto& row : dump.tracks) paths.push_back(row.path.str());
  return paths;
}

// A data base folder (the XDG_DATA_HOME of the test) with an own library.db
// holding `own` paths and, when `dj` is given, a DJ library listing those
// paths, each an existing file.
class Libraries {
 public:
  Libraries(const std::vector<std::string>& own, const std::optional<std::vector<std::string>>& dj)
      : xdg_("XDG_DATA_HOME", dir_.path().c_str()) {
    fs::create_directories(dir_.path() / "own");
    own_db_ = velmo::ownlib::new_own_lib(dir_.path() / "own")->db();
    auto db = std::move(*Database::open(own_db_));
    for (const auto& path : own) {
      auto st = std::move(*db.prepare("INSERT INTO tracks (path, title) VALUES (?1, 'own')"));
      EXPECT_TRUE(st.bind(1, path).run());
    }
    // Without a value no DJ file is made at all; an empty vector goes on and makes a library with
    // a table and no rows. The tests need both, as "not found" and "found but empty" are different
    // answers.
    if (!dj) return;
    const auto file = dj_library_path(dir_.path());
    fs::create_directories(file.parent_path());
    auto dj_db = std::move(*Database::open(file));
    EXPECT_TRUE(dj_db.exec("CREATE TABLE tracks (path, title, artist, album, genre, bpm, mkey, duration, added,"
                           " hidden, folder, filename, year)"));
    for (const auto& path : *dj) {
      write_file(path, "");
      // The 13 values follow the column order of the CREATE TABLE above. Only the path varies; the
      // title 'dj' marks where a row came from, as 'own' does for the other library.
      auto st = std::move(*dj_db.prepare(
          "INSERT INTO tracks VALUES (?1, 'dj', '', '', '', 0, '', 0, 0, 0, '', 'x.mp3', NULL)"));
      EXPECT_TRUE(st.bind(1, path).run());
    }
  }
  fs::path path(const std::string& name) const { return dir_.path() / "m" / name; }
  const fs::path& own_db() const { return own_db_; }
  fs::path base() const { return dir_.path(); }

 private:
  // Has to stay declared before xdg_, whose initializer already uses this folder's path.
  TempFolder dir_;
  EnvVar xdg_;
  fs::path own_db_;
};

}  // namespace

TEST(Listing, AnySourceButBothAndDvIsTheOwnListing) {
  Libraries libs({"/own/a.mp3", "/own/b.mp3"}, std::vector<std::string>{});
  FakeServerClient server;
  // The source word is matched exactly: "Both" and "DV" differ from the known words only in case,
  // yet they give the own listing, as the empty word does.
  for (const char* source : {"own", "Both", "DV", ""}) {
    const auto dump = library_listing(source, libs.own_db(), server);
    EXPECT_TRUE(dump.found) << source;
    EXPECT_EQ(dump.db, "VELMO's music folders");
    EXPECT_EQ(paths_of(dump), (std::vector<std::string>{"/own/a.mp3", "/own/b.mp3"}));
    EXPECT_EQ(dump.error, "");
  }
  // The DJ library exists but is empty, so no tracks together with its path in db shows that this
  // file was read and not the own one with its two songs.
  const auto dv = library_listing("dv", libs.own_db(), server);
  EXPECT_EQ(dv.db, dj_library_path(libs.base()).string());
  EXPECT_TRUE(dv.tracks.empty());
}

TEST(Listing, BothJoinsIgnoringCaseButNotSeparators) {
  TempFolder m;
  // Differs from the own "ä.MP3" in the case of a non-ASCII letter too, so folding ASCII letters
  // alone would list the song twice.
  const auto dj_a = (m.path() / "Ä.mp3").string();
  // On this platform a backslash is an ordinary character in a file name, so this is one file
  // directly in m and not the own song sub/c.mp3.
  const auto dj_backslashed = (m.path() / "sub\\c.mp3").string();
  const auto own_slashed = (m.path() / "sub/c.mp3").string();
  Libraries libs({(m.path() / "ä.MP3").string(), "/own/x.mp3", "/own/X.mp3", own_slashed},
                 std::vector<std::string>{dj_a, dj_backslashed});
  FakeServerClient server;
  const auto dump = library_listing("both", libs.own_db(), server);
  EXPECT_TRUE(dump.found);
  EXPECT_EQ(dump.error, "") << "a found library holding songs keeps its error text";
  // DJ rows come first, then the own rows without a DJ match: 2 + 4 - 1 = 5, "ä.MP3" being the one
  // dropped. "/own/x.mp3" and "/own/X.mp3" both stay, because own songs are matched against the DJ
  // rows and not against each other.
  EXPECT_EQ(paths_of(dump), (std::vector<std::string>{dj_a, dj_backslashed, "/own/x.mp3", "/own/X.mp3", own_slashed}));
  EXPECT_EQ(dump.tracks[0].title, "dj");
}

TEST(Listing, BothWithoutTheDjLibraryShowsTheOwnFolders) {
  {
    // Scoped so that this fixture is gone before the second one points XDG_DATA_HOME at its own
    // folder.
    Libraries libs({}, std::nullopt);
    FakeServerClient server;
    const auto dump = library_listing("both", libs.own_db(), server);
    EXPECT_TRUE(dump.found);
    EXPECT_EQ(dump.error, "Dravik library not found (showing your own folders)");
    EXPECT_TRUE(dump.tracks.empty());
  }
  Libraries libs({"/own/a.mp3"}, std::nullopt);
  FakeServerClient server;
  const auto dump = library_listing("both", libs.own_db(), server);
  EXPECT_EQ(dump.error, "Dravik library not found (showing your own folders)");
  EXPECT_EQ(paths_of(dump), std::vector<std::string>{"/own/a.mp3"});
  // The db text still gives the place where the DJ library was looked for, though the songs shown
  // are the own ones.
  EXPECT_EQ(dump.db, dj_library_path(libs.base()).string());
}

// An own library.db that fails: one that is no database at all, and one
// whose table breaks partway through. The DJ songs are listed all the same,
// with the own songs read before the break, and the answer says why.
TEST(Listing, ABrokenOwnLibraryKeepsTheDjSongsAndTellsWhy) {
  constexpr int kOwnSongs = 100;
  const auto fill_then_break_late_page = [](const fs::path& file) {
    {
      // The database is closed at the end of this block, so the file's bytes are read and changed
      // only after SQLite is done with them.
      auto db = std::move(*Database::open(file));
      ASSERT_TRUE(db.exec("BEGIN"));
      for (int i = 0; i < kOwnSongs; ++i) {
        auto st = std::move(*db.prepare("INSERT INTO tracks (path, title) VALUES (?1, ?2)"));
        // The long titles come to over 31,000 bytes for 100 songs, which spreads the table over
        // many pages; a break near the end then leaves earlier pages readable.
        ASSERT_TRUE(st.bind(1, fmt::format("/own/{:03}.mp3", i)).bind(2, fmt::format("title-{:03}-{}", i, std::string(300, 'x'))).run());
      }
      ASSERT_TRUE(db.exec("COMMIT"));
    }
    // The page that holds a late song gets a type byte no page has.
    std::string bytes = velmo::test_support::read_file(file);
    // SQLite keeps its page size as two big-endian bytes at offset 16: 0x10 0x00 gives 4096. The
    // uint8_t casts stop a byte above 0x7f from turning negative.
    const size_t page_size = (size_t(uint8_t(bytes[16])) << 8) | uint8_t(bytes[17]);
    const size_t at = bytes.find(fmt::format("title-{:03}-", kOwnSongs - 5));
    ASSERT_NE(at, std::string::npos);
    // The division rounds down to the start of the page: with 4096-byte pages, offset 25000 gives
    // 6 * 4096 = 24576. A table page's first byte is its type.
    bytes[at / page_size * page_size] = '\x7f';
    write_file(file, bytes);
  };
  struct Case {
    const char* what;
    bool some_own_songs_read;
  };
  for (const Case c : {Case{"no database", false}, Case{"broken midway", true}}) {
    SCOPED_TRACE(c.what);
    TempFolder m;
    const auto dj_song = (m.path() / "dj.mp3").string();
    Libraries libs({}, std::vector<std::string>{dj_song});
    if (c.some_own_songs_read)
      fill_then_break_late_page(libs.own_db());
    else
      write_file(libs.own_db(), std::string(600, 'x'));
    FakeServerClient server;

    const auto both = library_listing("both", libs.own_db(), server);
    EXPECT_TRUE(both.found);
    ASSERT_FALSE(both.tracks.empty());
    EXPECT_EQ(both.tracks[0].path, dj_song);
    // The DJ library holds one song and it leads the list, so the rest are own songs.
    const size_t own_read = both.tracks.size() - 1;
    EXPECT_EQ(own_read > 0, c.some_own_songs_read);
    EXPECT_LT(own_read, size_t(kOwnSongs));
    // Position 0 means the error starts with this sentence; SQLite's own reason follows it.
    EXPECT_EQ(both.error.find("VELMO's music folders could not be read whole: "), 0u) << both.error;
    EXPECT_NE(both.error.find(c.some_own_songs_read ? "malformed" : "not a database"), std::string::npos) << both.error;

    const auto own = library_listing("own", libs.own_db(), server);
    EXPECT_EQ(own.tracks.size(), own_read);
    EXPECT_NE(own.error, "");
  }
}

TEST(Listing, JoinedAnswersTheServerListingWhateverTheSource) {
  Libraries libs({"/own/a.mp3"}, std::vector<std::string>{});
  FakeServerClient server;
  server.joined = true;
  server.listing = Dump{.found = true, .db = "server db", .tracks = {Row{.path = "S:\\song.mp3"}}, .server = "Den"};
  for (const char* source : {"own", "dv", "both"}) {
    const auto dump = library_listing(source, libs.own_db(), server);
    // Comparing the JSON checks all the fields it writes at once, not the tracks alone.
    EXPECT_EQ(dump_to_json(dump), dump_to_json(server.listing)) << source;
  }
  // One question for each of the three listings: the mode is asked anew and not remembered.
  EXPECT_EQ(server.mode_asks, 3);
}
