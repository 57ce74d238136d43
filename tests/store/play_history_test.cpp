/*
 * Drives play recording and its readers against a real SQLite file in the fixture's data folder,
 * with a FakeServerClient standing in for the server. A play goes through record_play, which adds
 * a local row and, when a server is joined and has the song, also queues the path there;
 * play_stats then condenses the rows to a count and latest time for each path. Tests that need an
 * existing database write velmo.db before open_store_db, because opening is what adds the missing
 * schema. The fake's counters show how often the server was asked, so a needless request fails a
 * test even when the answer is right.
 */
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "djlib/play_counts.hpp"
#include "store/store.hpp"
#include "support.hpp"
#include "util/sqlite.hpp"

namespace velmo::store {
namespace {

using records::PlayStat;
using records::play_stats_json;

using namespace std::chrono_literals;
using testing::DataHome;
using testing::FakeServerClient;
using test_support::write_file;
using Clock = std::chrono::system_clock;

Clock::time_point at(int64_t seconds) { return Clock::time_point(std::chrono::seconds(seconds)); }

// Orders by path text so that comparisons do not depend on the order in which play_stats returns
// its entries.
std::vector<PlayStat> sorted(std::vector<PlayStat> stats) {
  std::ranges::sort(stats, {}, &PlayStat::path);
  return stats;
}

// Lists every table and index as "type name", ordered by name. The read-only open keeps the check
// from creating or changing what it inspects.
std::vector<std::string> schema_objects(const std::filesystem::path& db_file) {
  auto db = sqlite::Database::open(db_file, sqlite::OpenMode::ReadOnly);
  EXPECT_TRUE(db) << db.error();
  auto st = db->prepare("SELECT type || ' ' || name FROM sqlite_master ORDER BY name");
  std::vector<std::string> out;
  while (*st->step() == sqlite::Step::Row) out.push_back(*st->text(0));
  return out;
}

using PlayHistory = DataHome;

TEST_F(PlayHistory, FirstStartCreatesTheDatabaseInWalModeAndReopensWithItsRows) {
  FakeServerClient server;
  {
    // The store lives only inside this block, so the checks after it read what reached the disk,
    // not what an open store still holds.
    auto store = open_store_db(data());
    EXPECT_TRUE(std::filesystem::is_directory(data() / "Skins"));
    ASSERT_TRUE(store->has_connection());
    EXPECT_TRUE(store->play_stats().empty());
    record_play(*store, server, "/music/a.mp3", at(100));
  }
  EXPECT_EQ(schema_objects(data() / "velmo.db"),
            (std::vector<std::string>{"index ix_plays_path", "table plays"}));
  // WAL mode is recorded in the database file itself, so a second connection that never set it
  // still reports it.
  auto db = sqlite::Database::open(data() / "velmo.db", sqlite::OpenMode::ReadOnly);
  auto mode = db->prepare("PRAGMA journal_mode");
  ASSERT_EQ(*mode->step(), sqlite::Step::Row);
  EXPECT_EQ(*mode->text(0), "wal");

  auto reopened = open_store_db(data());
  EXPECT_EQ(reopened->play_stats(), (std::vector<PlayStat>{{"/music/a.mp3", 1, 100}}));
}

TEST_F(PlayHistory, PlaysCondenseByExactPathText) {
  FakeServerClient server;
  auto store = open_store_db(data());
  // The three plays arrive out of time order and condense to one entry with count 3 and latest
  // time 300.
  for (int64_t t : {200, 100, 300}) record_play(*store, server, "C:/Music/a.mp3", at(t));
  record_play(*store, server, "c:/music/a.mp3", at(50));    // letter case differs
  record_play(*store, server, "C:\\Music\\a.mp3", at(60));  // separators differ
  record_play(*store, server, "", at(70));                  // an empty path is a path like any other
  record_play(*store, server, "/old", at(-5));              // a clock before 1970 records 0
  // Paths sort by byte value: '/' comes before 'C', '/' before '\\', and 'C' before 'c'. The three
  // spellings of a.mp3 stay separate entries.
  EXPECT_EQ(sorted(store->play_stats()), (std::vector<PlayStat>{{"", 1, 70},
                                                                 {"/old", 1, 0},
                                                                 {"C:/Music/a.mp3", 3, 300},
                                                                 {"C:\\Music\\a.mp3", 1, 60},
                                                                 {"c:/music/a.mp3", 1, 50}}));
}

TEST_F(PlayHistory, TakenOverDatabaseKeepsItsRowsAndGainsOnlyWhatIsMissing) {
  {
    std::filesystem::create_directories(data());
    auto db = sqlite::Database::open(data() / "velmo.db");
    // The table has the expected columns but no index, so opening has one thing to add. The two
    // /old.mp3 rows must come back as count 2 with time 20.
    ASSERT_TRUE(db->exec("CREATE TABLE plays (path TEXT NOT NULL, ts INTEGER NOT NULL);"
                         "INSERT INTO plays VALUES ('/old.mp3', 10), ('/old.mp3', 20), ('/x.flac', 5);"));
  }
  auto store = open_store_db(data());
  EXPECT_EQ(sorted(store->play_stats()), (std::vector<PlayStat>{{"/old.mp3", 2, 20}, {"/x.flac", 1, 5}}));
  EXPECT_EQ(schema_objects(data() / "velmo.db"),
            (std::vector<std::string>{"index ix_plays_path", "table plays"}));
}

TEST_F(PlayHistory, RowsThatCannotBeReadWithTheirTypesAreSkipped) {
  {
    std::filesystem::create_directories(data());
    auto db = sqlite::Database::open(data() / "velmo.db");
    // SQLite's column types are only affinities, so all three rows are accepted: a blob stays a
    // blob in a TEXT column, and 'soon' stays text in an INTEGER one because it is no number. Only
    // /ok has both values in the types the reader wants; one bad row must not cost the others.
    ASSERT_TRUE(db->exec("CREATE TABLE plays (path TEXT NOT NULL, ts INTEGER NOT NULL);"
                         "INSERT INTO plays VALUES ('/ok', 1), (X'2F62', 2), ('/text-time', 'soon');"));
  }
  auto store = open_store_db(data());
  EXPECT_EQ(store->play_stats(), (std::vector<PlayStat>{{"/ok", 1, 1}}));
}

TEST_F(PlayHistory, AnUnusableDatabaseRecordsNothingAndIsLeftAsItWas) {
  struct Case {
    const char* what;
    bool folder;  // a folder named velmo.db, else a file that is not a database
  };
  for (const Case c : {Case{"folder in the way", true}, Case{"not a database", false}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data());
    if (c.folder) std::filesystem::create_directories(data() / "velmo.db");
    else write_file(data() / "velmo.db", "these are someone's notes");
    auto store = open_store_db(data());
    FakeServerClient server;
    server.joined = true;
    server.server_songs = {"/srv/a.mp3"};
    record_play(*store, server, "/srv/a.mp3", at(100));
    // The store is still returned and usable without a database: recording does not fail, and the
    // history reads as empty.
    EXPECT_TRUE(store->play_stats().empty());
    EXPECT_EQ(server.queued, (std::vector<std::string>{"/srv/a.mp3"}));  // the server branch still runs
    if (!c.folder) {
      EXPECT_EQ(test_support::read_file(data() / "velmo.db"), "these are someone's notes");
    }
  }
}

TEST_F(PlayHistory, ServerSongsAreAlsoQueuedForTheJoinedServer) {
  struct Case {
    const char* what;
    bool joined;
    const char* path;
    std::vector<std::string> queued;
    int song_asks;
  };
  const Case cases[] = {
      {"not joined: local row only, the server is not asked", false, "/srv/a.mp3", {}, 0},
      {"joined, a local file the server lacks", true, "/home/me/b.mp3", {}, 1},
      {"joined, a server song", true, "/srv/a.mp3", {"/srv/a.mp3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the rows of the case before would remain, and /srv/a.mp3 would count 2 in the
    // last case.
    std::filesystem::remove_all(data());
    auto store = open_store_db(data());
    FakeServerClient server;
    server.joined = c.joined;
    server.server_songs = {"/srv/a.mp3"};
    record_play(*store, server, c.path, at(100));
    EXPECT_EQ(store->play_stats(), (std::vector<PlayStat>{{c.path, 1, 100}}));
    EXPECT_EQ(server.queued, c.queued);
    EXPECT_EQ(server.song_asks, c.song_asks);
  }
}

TEST(PlayStatsJson, IsCompactArraysOfPathCountAndLast) {
  EXPECT_EQ(play_stats_json({}), "[]");
  EXPECT_EQ(play_stats_json({{"/a \"b\".mp3", 3, 300}, {"/é", 1, -1}}), R"([["/a \"b\".mp3",3,300],["/é",1,-1]])");
}

TEST_F(PlayHistory, PlayCountsComeFromTheJoinedServerElseFromTheLocalHistory) {
  // Listed with z before a, so an equal result also shows that the server's order is kept.
  const std::vector<PlayStat> server_list{{"/srv/z.mp3", 9, 900}, {"/srv/a.mp3", 2, 100}};
  struct Case {
    const char* what;
    bool joined;
    // The unjoined cases carry a server list too, to show that it is ignored. An empty list is a
    // valid answer and gives an empty result; only an error falls back to the local rows.
    Result<std::vector<PlayStat>> counts;
    bool local_rows;
    std::vector<PlayStat> expected;
    int count_asks;
  };
  const std::vector<PlayStat> local{{"/local.mp3", 1, 42}};
  const Case cases[] = {
      {"not joined, no history", false, server_list, false, {}, 0},
      {"not joined", false, server_list, true, local, 0},
      {"joined: the server's list as it came, never merged", true, server_list, true, server_list, 1},
      {"joined, the server has none", true, std::vector<PlayStat>{}, true, {}, 1},
      {"joined, the server fails", true, fail("Studio - is VELMO ORBA open on Studio? (127.0.0.1:1)"), true, local,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(data());
    auto store = open_store_db(data());
    // Goes straight to the store, past record_play, so no server is involved in setting up the
    // local row.
    if (c.local_rows) store->insert_play("/local.mp3", 42);
    FakeServerClient server;
    server.joined = c.joined;
    server.counts = c.counts;
    EXPECT_EQ(djlib::plays(*store, server), c.expected);
    EXPECT_EQ(server.count_asks, c.count_asks);
  }
}

TEST_F(PlayHistory, ExistsAnswersEveryPathInOrder) {
  write_file(base() / "song.mp3", "x");
  std::filesystem::create_directories(base() / "folder");
  std::filesystem::create_symlink(base() / "song.mp3", base() / "link.mp3");
  std::filesystem::create_symlink(base() / "gone.mp3", base() / "dangling.mp3");
  const std::string song = (base() / "song.mp3").string();
  const std::string folder = (base() / "folder").string();
  // Taken as a C string this path would end at the NUL and match song.mp3, which exists; the whole
  // text names no file, so the answer must be false.
  const std::string with_nul = song + std::string(1, '\0') + "x";
  const std::vector<std::string> paths{song,   folder, (base() / "link.mp3").string(), (base() / "dangling.mp3").string(),
                                       "/srv/a.mp3", song, with_nul};

  FakeServerClient unjoined;
  unjoined.server_songs = {"/srv/a.mp3"};
  // In order: the file is there, a folder is no song, a link is followed to its target, a dangling
  // link has none, the server song is not on this disk, the repeated path gets its own answer, and
  // the NUL path fails.
  EXPECT_EQ(djlib::exists(paths, unjoined), (std::vector<bool>{true, false, true, false, false, true, false}));
  EXPECT_EQ(unjoined.song_asks, 0);

  FakeServerClient joined;
  joined.joined = true;
  joined.server_songs = {"/srv/a.mp3", folder};
  // Two answers change once joined: the folder's path and /srv/a.mp3 are both in the server's
  // list, and that is enough for true.
  EXPECT_EQ(djlib::exists(paths, joined), (std::vector<bool>{true, true, true, false, true, true, false}));
  // Whether a server is joined is asked once for the whole call, not once for each of the seven
  // paths.
  EXPECT_EQ(joined.mode_asks, 1);

  FakeServerClient empty;
  EXPECT_TRUE(djlib::exists({}, empty).empty());
  EXPECT_EQ(empty.mode_asks, 1);
}

}  // namespace
}  // namespace velmo::store
