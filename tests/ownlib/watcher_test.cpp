#include "ownlib/watcher.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/temp_folder.hpp"

namespace velmo::ownlib {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using Paths = std::vector<std::string>;

// Folder times come from a coarse clock: a change made within a few
// milliseconds of the walk could leave a folder's time as it was. Every
// folder of the fixture is set back to one old time instead, so any later
// change is a different time.
void set_time(const fs::path& path, int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void age_tree(const fs::path& root) {
  set_time(root, 1'000'000'000);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_directory() && !entry.is_symlink()) set_time(entry.path(), 1'000'000'000);
}

// A watcher over a temporary music folder whose roots the test sets.
class WatcherTest : public ::testing::Test {
 protected:
  LibWatcher make(WatchLimits limits = {}) {
    return LibWatcher({.dj_folders = [this] { return dj; }, .own_roots = [this] { return own; }}, changes, dirty,
                      limits);
  }
  std::string path(const std::string& relative) const { return (temp.path() / relative).string(); }
  void mkdirs(const std::string& relative) const { fs::create_directories(temp.path() / relative); }
  void age() const { age_tree(temp.path()); }
  // The recorded folders, relative to the temporary folder, sorted.
  Paths recorded(const LibWatcher& w) const {
    Paths out;
    for (const auto& [folder, time] : w.snapshot()->folders) {
      std::string_view text = folder;
      while (text.ends_with('/')) text.remove_suffix(1);
      out.push_back(fs::path(text).lexically_relative(temp.path()).string());
    }
    std::ranges::sort(out);
    return out;
  }
  // The counter's rise over one cycle.
  uint64_t cycle(LibWatcher& w) {
    const uint64_t before = changes;
    w.watch_cycle();
    return changes - before;
  }

  TempFolder temp;
  Paths dj;
  Paths own;
  std::atomic<uint64_t> changes{0};
  std::atomic<bool> dirty{false};
};

TEST_F(WatcherTest, NoRootsKeepAnEmptyTableAndCountNothing) {
  auto w = make();
  for (int i = 0; i < 3; ++i) w.watch_cycle();
  ASSERT_TRUE(w.snapshot());
  EXPECT_TRUE(w.snapshot()->folders.empty());
  EXPECT_EQ(changes, 0u);
  EXPECT_FALSE(dirty);

  WatchedDbPath db;
  EXPECT_EQ(lib_watch_text(db, changes), "0") << "no path recorded";
  db.set(temp.path() / "com.dravik.dj" / "library.db");
  EXPECT_EQ(lib_watch_text(db, changes), "0|-|-");
}

TEST_F(WatcherTest, ChangesCountOncePerCycle) {
  for (int i = 0; i < 10; ++i) mkdirs("m/f" + std::to_string(i));
  temp.write("m/f0/song.mp3", "one");
  age();
  own = {path("m")};
  auto w = make();
  EXPECT_EQ(cycle(w), 0u) << "the first walk is no change";
  EXPECT_EQ(w.snapshot()->folders.size(), 11u);

  for (int i = 0; i < 10; ++i) temp.write("m/f" + std::to_string(i) + "/new.mp3");
  EXPECT_EQ(cycle(w), 1u) << "ten folders, one cycle";
  EXPECT_TRUE(dirty);
  dirty = false;
  EXPECT_EQ(cycle(w), 0u);

  // Rewritten in place: the folder's entries, and so its time, stay.
  std::ofstream(temp.path() / "m/f0/song.mp3", std::ios::trunc) << "two, longer";
  EXPECT_EQ(cycle(w), 0u);
  EXPECT_FALSE(dirty);
}

TEST_F(WatcherTest, ANewTreeIsRecordedInTheCycleThatSeesIt) {
  mkdirs("m");
  age();
  own = {path("m")};
  auto w = make();
  w.watch_cycle();
  mkdirs("m/a/b/c");
  mkdirs("m/a/.hidden");
  EXPECT_EQ(cycle(w), 1u);
  EXPECT_EQ(recorded(w), (Paths{"m", "m/a", "m/a/b", "m/a/b/c"}));
  EXPECT_EQ(cycle(w), 0u);
}

TEST_F(WatcherTest, ARenamedFolderLeavesQuietlyAndItsNewNameIsRecorded) {
  mkdirs("m/old/inner");
  age();
  own = {path("m")};
  auto w = make();
  w.watch_cycle();
  fs::rename(temp.path() / "m/old", temp.path() / "m/new");
  EXPECT_EQ(cycle(w), 1u);
  EXPECT_EQ(recorded(w), (Paths{"m", "m/new", "m/new/inner"}));

  // A removed folder alone is no change; its watched parent counts it. Here
  // the parent keeps its time, as an unwatched parent would.
  const auto parent_time = modification_time(path("m/new"));
  fs::remove_all(temp.path() / "m/new/inner");
  const timespec times[2] = {{parent_time->seconds, parent_time->nanoseconds},
                             {parent_time->seconds, parent_time->nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("m/new").c_str(), times, 0), 0);
  EXPECT_EQ(cycle(w), 0u);
  EXPECT_EQ(recorded(w), (Paths{"m", "m/new"}));
}

TEST_F(WatcherTest, ARootMadeLaterCountsOnce) {
  own = {path("later")};
  auto w = make();
  EXPECT_EQ(cycle(w), 0u);
  EXPECT_TRUE(w.snapshot()->folders.empty());
  mkdirs("later/sub");
  EXPECT_EQ(cycle(w), 1u);
  EXPECT_EQ(recorded(w), (Paths{"later", "later/sub"}));
}

// The roots are read again every period cycles only; a different list (a new
// own root, a changed DJ setting) is walked afresh without counting.
TEST_F(WatcherTest, AChangedRootListIsWalkedAgainWithoutCounting) {
  mkdirs("a");
  mkdirs("b/sub");
  mkdirs("c");
  age();
  own = {path("a")};
  auto w = make({.full_cycle_period = 3});
  w.watch_cycle();
  own = {path("a"), path("b")};
  EXPECT_EQ(cycle(w), 0u);
  EXPECT_EQ(cycle(w), 0u);
  EXPECT_EQ(recorded(w), Paths{"a"}) << "quick cycles do not read the roots";
  EXPECT_EQ(cycle(w), 0u);
  EXPECT_EQ(recorded(w), (Paths{"a", "b", "b/sub"}));

  dj = {path("c"), ""};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(w), 0u);
  EXPECT_EQ(w.snapshot()->roots, (Paths{path("c"), path("a"), path("b")}));
  EXPECT_EQ(changes, 0u);
}

TEST(WatchPaths, RootListsKeepEachFolderOnce) {
  struct Case {
    Paths candidates;
    Paths roots;
  };
  const Case cases[] = {
      {{"/m", "/m/rock"}, {"/m"}},
      {{"/m/rock", "", "/m"}, {"/m"}},
      {{"/m/", "/m"}, {"/m/"}},
      {{"/m", "  ", "/m"}, {"/m"}},  // the DJ root again among the own roots
      {{" /m\t", "\u00a0/n"}, {"/m", "/n"}},
      {{"/m2", "/m"}, {"/m2", "/m"}},
      {{"//m//", "/m/rock\\jazz", "\\m"}, {"//m//"}},
      {{"m", "/m"}, {"m", "/m"}},
      {{"/m/a", "/"}, {"/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(effective_roots(c.candidates), c.roots) << c.candidates.front();
  EXPECT_TRUE(same_root_list({"/m/", "/n"}, {"/m", "//n"}));
  EXPECT_FALSE(same_root_list({"/m", "/n"}, {"/n", "/m"})) << "the order counts";
  EXPECT_FALSE(same_root_list({"/m"}, {"/m", "/n"}));
  EXPECT_EQ(PathHash{}("/m//rock/"), PathHash{}("\\m\\rock"));
}

TEST_F(WatcherTest, NestedAndRepeatedRootsAreWalkedOnce) {
  mkdirs("m/rock");
  dj = {path("m") + "/", ""};
  own = {path("m/rock"), path("m")};
  auto w = make();
  w.watch_cycle();
  EXPECT_EQ(w.snapshot()->roots, Paths{path("m") + "/"});
  EXPECT_EQ(recorded(w), (Paths{"m", "m/rock"}));
}

TEST_F(WatcherTest, ListsOnlyTheSubfoldersItFollows) {
  for (const char* name : {".git", "_Duplicates", "$RECYCLE.BIN", "__MACOSX", "System Volume Information", "Keep",
                           "\xc3\x89t\xc3\xa9", "bad\xff"})
    mkdirs(std::string("m/") + name);
  temp.write("m/file.mp3");
  fs::create_directory_symlink(temp.path() / "m/Keep", temp.path() / "m/link");
  Paths listed = list_subfolders(path("m"));
  std::ranges::sort(listed);
  EXPECT_EQ(listed, (Paths{path("m/Keep"), path("m/bad\xff"), path("m/\xc3\x89t\xc3\xa9")}));
  EXPECT_EQ(list_subfolders(path("missing")), Paths{});
}

// A link inside a root is not followed; a root that is a link is walked.
TEST_F(WatcherTest, OnlyARootThatIsALinkIsFollowed) {
  mkdirs("real/sub");
  mkdirs("m");
  fs::create_directory_symlink(temp.path() / "real", temp.path() / "m/linked");
  fs::create_directory_symlink(temp.path() / "real", temp.path() / "root-link");
  own = {path("m"), path("root-link")};
  auto w = make();
  w.watch_cycle();
  EXPECT_EQ(recorded(w), (Paths{"m", "root-link", "root-link/sub"}));
}

TEST_F(WatcherTest, TheCapBoundsTheTable) {
  for (int i = 0; i < 9; ++i) mkdirs("m/s" + std::to_string(i));
  age();
  own = {path("m")};
  auto w = make({.folder_cap = 5});
  w.watch_cycle();
  ASSERT_EQ(w.snapshot()->folders.size(), 6u) << "cap + 1";

  mkdirs("m/new");
  EXPECT_EQ(cycle(w), 1u) << "the change still counts";
  EXPECT_EQ(w.snapshot()->folders.size(), 6u) << "nothing new recorded at the cap";

  // Two recorded folders go: the table falls to 4, and one new folder fits.
  int removed = 0;
  for (const auto& folder : recorded(w))
    if (folder != "m" && removed < 2 && fs::remove(temp.path() / folder)) ++removed;
  age();
  EXPECT_EQ(cycle(w), 1u);
  EXPECT_EQ(w.snapshot()->folders.size(), 5u);
}

TEST_F(WatcherTest, StampsAreSizeAndMilliseconds) {
  const auto db = temp.write("library.db", "12345");
  const timespec times[2] = {{1'700'000'000, 987'654'321}, {1'700'000'000, 987'654'321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, db.c_str(), times, 0), 0);
  EXPECT_EQ(file_stamp_text(db), "5.1700000000987");
  const timespec before_1970[2] = {{-5, 0}, {-5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, db.c_str(), before_1970, 0), 0);
  EXPECT_EQ(file_stamp_text(db), "5.0");
  EXPECT_EQ(file_stamp_text(temp.path() / "missing"), "-");

  // The DJ database rewritten in place changes the text, not the counter.
  WatchedDbPath recorded_path;
  recorded_path.set(db);
  changes = 7;
  const std::string first = lib_watch_text(recorded_path, changes);
  EXPECT_EQ(first, "7|5.0|-");
  temp.write("library.db-wal", "wal");
  std::ofstream(db, std::ios::trunc) << "123456";
  const std::string second = lib_watch_text(recorded_path, changes);
  EXPECT_TRUE(second.starts_with("7|6.")) << second;
  EXPECT_TRUE(second.find("|3.") != std::string::npos) << second;
}

// The pages are told once per move of the change text: at the first turn,
// after a new folder, after the DJ database is rewritten; not while nothing
// moves.
TEST_F(WatcherTest, TellsOfEachMoveOfTheChangeTextOnce) {
  mkdirs("music/a");
  age();
  own = {path("music")};
  WatchedDbPath recorded_path;
  recorded_path.set(temp.path() / "library.db");
  auto w = make();
  std::string last_told;
  int told = 0;
  const WatchTextChanged tell = [&told] { ++told; };
  const auto turns = [&](int n) {
    const int before = told;
    for (int i = 0; i < n; ++i) watch_turn(w, recorded_path, last_told, tell);
    return told - before;
  };

  EXPECT_EQ(turns(3), 1) << "the first text";
  mkdirs("music/a/new");
  EXPECT_EQ(turns(3), 1) << "a new folder";
  temp.write("library.db", "rewritten");
  EXPECT_EQ(turns(3), 1) << "the DJ database rewritten";
  EXPECT_EQ(last_told, lib_watch_text(recorded_path, changes));
}

TEST_F(WatcherTest, AWatcherThatCannotStartStillRecordsThePath) {
  WatchedDbPath recorded_path;
  const ThreadStarter refuse = [](std::function<void()>) -> Status { return fail("Resource temporarily unavailable"); };
  const auto started = start_lib_watcher(temp.path() / "dj.db", make(), recorded_path, refuse);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Resource temporarily unavailable");
  EXPECT_EQ(lib_watch_text(recorded_path, changes), "0|-|-");
}

}  // namespace
}  // namespace velmo::ownlib
