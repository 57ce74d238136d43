/*
 * Checks that migrate_data_folder brings the files of a former data folder into the player's own
 * one, leaves the source as it was, and hands over a database whose rows can be read. A table of
 * cases fills both folders, runs the move and compares whole file trees; two further tests cover
 * symbolic links and a write-ahead log. The former folder is a sibling of data() inside the
 * fixture's temporary base.
 */
#include <map>

#include "store/store.hpp"
#include "store/take_over.hpp"
#include "support.hpp"
#include "util/sqlite.hpp"

namespace velmo::store {
namespace {

using records::PlayStat;

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;
using TakeOver = testing::DataHome;

// Every file below `root` with its content, folders as "/" entries.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  // A missing folder gives an empty map, so the case without a former folder can be compared like
  // the others.
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto rel = fs::relative(it->path(), root).string();
    if (it->is_symlink()) it.disable_recursion_pending();
    if (it->is_directory()) out[rel + "/"] = "";
    else out[rel] = read_file(it->path());
  }
  return out;
}

// The exact content matters: it tells a marker written by this move from one that was there before
// ("x") or came from the former folder ("theirs").
constexpr const char* kMarker = "moved from the old data folder";

TEST_F(TakeOver, Cases) {
  using Files = std::map<std::string, std::string>;
  // One row of the table. The input maps name files only, since write_file makes their folders,
  // but data_after must also name each folder, such as "sub/", because tree() reports them.
  struct Case {
    const char* what;
    Files former;  // null former map means no former folder at all
    // Decides whether the former folder is created; an empty map alone could also mean a folder
    // with nothing in it.
    bool has_former;
    Files data_before;
    Files data_after;
  };
  // The rows pin the rules of the move. Files already in data() win over the former ones. Folders
  // named EBWebView are left behind at both depths, while ebwebview comes over, so that name is
  // matched by exact case. A database file takes the velmo.db name only where that name is free:
  // with velmo.db-shm present, quorle.db-shm keeps its own name while the other two are renamed.
  const Case cases[] = {
      {"marker present: nothing happens",
       {{"quorle.db", "Q"}, {"settings.json", "S"}},
       true,
       {{".migrated", "x"}},
       {{".migrated", "x"}}},
      {"no former folder: a quorle.db already here takes the name",
       {},
       false,
       {{"quorle.db", "Q"}, {"quorle.db-wal", "W"}},
       {{"velmo.db", "Q"}, {"velmo.db-wal", "W"}, {".migrated", kMarker}}},
      {"fresh folder: everything but web-view data comes over",
       {{"quorle.db", "Q"},
        {"quorle.db-wal", "W"},
        {"quorle.db-shm", "M"},
        {"settings.json", "S"},
        {"sub/a.txt", "A"},
        {"EBWebView/Local State", "x"},
        {"sub/EBWebView/y", "y"},
        {"ebwebview/z", "Z"},
        {".migrated", "theirs"}},
       true,
       {},
       {{"velmo.db", "Q"},
        {"velmo.db-wal", "W"},
        {"velmo.db-shm", "M"},
        {"settings.json", "S"},
        {"sub/", ""},
        {"sub/a.txt", "A"},
        {"ebwebview/", ""},
        {"ebwebview/z", "Z"},
        {".migrated", kMarker}}},
      {"existing velmo.db: the former database and its companions keep their names",
       {{"quorle.db", "Q"}, {"quorle.db-wal", "W"}, {"quorle.db-shm", "M"}},
       true,
       {{"velmo.db", "V"}},
       {{"velmo.db", "V"}, {"quorle.db", "Q"}, {"quorle.db-wal", "W"}, {"quorle.db-shm", "M"}, {".migrated", kMarker}}},
      {"existing companion: only the missing one takes the name",
       {{"quorle.db", "Q"}, {"quorle.db-wal", "W"}, {"quorle.db-shm", "M"}},
       true,
       {{"velmo.db-shm", "mine"}},
       {{"velmo.db", "Q"}, {"velmo.db-wal", "W"}, {"velmo.db-shm", "mine"}, {"quorle.db-shm", "M"},
        {".migrated", kMarker}}},
      {"files in both: ours stay, a shared folder gets only what it lacks",
       {{"settings.json", "theirs"}, {"logs/old.txt", "O"}, {"logs/same.txt", "theirs"}},
       true,
       {{"settings.json", "ours"}, {"logs/same.txt", "ours"}},
       {{"settings.json", "ours"}, {"logs/", ""}, {"logs/old.txt", "O"}, {"logs/same.txt", "ours"},
        {".migrated", kMarker}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from nothing; otherwise the .migrated marker of the case before would stop
    // the next move.
    fs::remove_all(base());
    fs::create_directories(data());
    const auto former = base() / "com.quorle.standalone";
    if (c.has_former) fs::create_directories(former);
    for (const auto& [name, bytes] : c.former) write_file(former / name, bytes);
    for (const auto& [name, bytes] : c.data_before) write_file(data() / name, bytes);
    const auto former_before = tree(former);
    migrate_data_folder(data());
    EXPECT_EQ(tree(data()), c.data_after);
    EXPECT_EQ(tree(former), former_before);  // the former folder is only read
  }
}

TEST_F(TakeOver, LinksBackIntoTheWalkDoNotMakeItEndless) {
  const auto former = base() / "com.quorle.standalone";
  write_file(former / "a/file.txt", "A");
  // Following this link would lead through a/up/a/up without end.
  fs::create_directory_symlink(former, former / "a" / "up");
  fs::create_directories(data());
  // This link points at the destination, so following it would copy data() into itself while it
  // grows.
  fs::create_directory_symlink(data(), former / "ours");
  migrate_data_folder(data());
  EXPECT_EQ(read_file(data() / "a" / "file.txt"), "A");
  // The marker shows that the move ran to its end; what becomes of the links themselves is not
  // checked.
  EXPECT_EQ(read_file(data() / ".migrated"), kMarker);
}

TEST_F(TakeOver, FormerDatabaseKeepsRowsThatWereStillInItsWriteAheadLog) {
  const auto former = base() / "com.quorle.standalone";
  fs::create_directories(former);
  {
    // Copy the files while the connection is open, so the rows are still only
    // in the -wal file, as when the former product was last closed abruptly.
    auto db = sqlite::Database::open(base() / "live.db");
    // With automatic checkpoints off, SQLite does not move the rows into the main file by itself.
    // Closing the last connection would normally do so and delete the log, which is why the copy
    // is made inside this block.
    ASSERT_TRUE(db->exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE plays (path TEXT NOT NULL, ts INTEGER NOT NULL);"
                         "INSERT INTO plays VALUES ('/old.mp3', 7), ('/old.mp3', 9);"));
    for (const char* suffix : {"", "-wal", "-shm"})
      fs::copy_file(base() / (std::string("live.db") + suffix), former / (std::string("quorle.db") + suffix));
  }
  fs::create_directories(data());
  migrate_data_folder(data());
  auto store = open_store_db(data());
  // SQLite finds the log by the database's file name, so the rows show up only if the -wal file
  // was renamed along with the database. The plays at 7 and 9 become a count of 2 with 9 as the
  // latest.
  EXPECT_EQ(store->play_stats(), (std::vector<PlayStat>{{"/old.mp3", 2, 9}}));
}

}  // namespace
}  // namespace velmo::store
