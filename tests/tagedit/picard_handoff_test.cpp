/*
 * Checks how songs are handed to Picard: which paths are refused, how the rest are split over
 * several starts, and what ends up in dv_sync.txt. The PicardOpen fixture gives picard_open a fake
 * server, a starter that records its command lines and a pause that only notes its length, so no
 * program runs and no time passes. The refusals come in a set order: a server song before the
 * search for Picard, and a missing Picard before a list without files.
 */
#include "tagedit/picard_handoff.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/fake_server_client.hpp"
#include "support/recording_child_processes.hpp"
#include "support/temp_folder.hpp"
#include "tagedit/picard_search.hpp"

namespace velmo::tagedit {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using Paths = std::vector<std::string>;

TEST(PicardBatches, EachStartStaysWithinTheBudget) {
  // Builds one argument per length and gives back the lengths in each batch, so the cases can be
  // written as numbers.
  const auto sizes = [](const std::vector<size_t>& lengths) {
    Paths arguments;
    for (size_t i = 0; i < lengths.size(); ++i) arguments.push_back(std::string(lengths[i], char('a' + i)));
    std::vector<std::vector<size_t>> out;
    for (const auto& batch : picard_batches(arguments)) {
      out.emplace_back();
      for (const auto& a : batch) out.back().push_back(a.size());
    }
    return out;
  };
  using Batches = std::vector<std::vector<size_t>>;
  EXPECT_EQ(sizes({11998, 11999}), (Batches{{11998, 11999}}));  // 12001 + 11999 = 24000
  EXPECT_EQ(sizes({12000, 11998}), (Batches{{12000}, {11998}}));  // 24001
  EXPECT_EQ(sizes({12000, 12000}), (Batches{{12000}, {12000}}));
  // A path over the budget by itself still gets a start of its own; it is neither dropped nor cut.
  EXPECT_EQ(sizes({24001}), (Batches{{24001}}));
  EXPECT_EQ(sizes({10, 24001, 10}), (Batches{{10}, {24001}, {10}}));
  EXPECT_EQ(sizes({}), Batches{});
  // Many short paths: 3 per path counts between them.
  EXPECT_EQ(picard_batches(Paths(4800, "ab")).size(), 1u);  // 4799 * 5 + 2 = 23997
  EXPECT_EQ(picard_batches(Paths(4801, "ab")).size(), 2u);  // 24002
}

// Picard is the stand-in program that the player's own remembered-path file
// names; the starter only records.
class PicardOpen : public ::testing::Test {
 protected:
  PicardOpen() {
    fs::create_directories(data_dir());
    // The remembered path is what lets the search succeed; tests that need "not found" remove this
    // file.
    test_support::write_file(data_dir() / "picard_path.txt", picard_);
  }
  fs::path data_dir() const { return tmp_.path() / "share/com.velmo.player"; }
  PicardEnv env() const {
    return {{"XDG_DATA_HOME", (tmp_.path() / "share").string()},
            {"XDG_DATA_DIRS", (tmp_.path() / "none").string()}};
  }
  std::string song(const std::string& name) const { return tmp_.write("music/" + name, "x").string(); }
  Result<size_t> open(const Paths& paths) {
    // The last member stands in for sleeping and notes each wait in milliseconds.
    const PicardHandoff handoff{data_dir(), server_, children_, nullptr,
                                [this](std::chrono::milliseconds ms) { pauses_.push_back(ms.count()); }};
    return picard_open(handoff, env(), paths);
  }
  std::string w_lines(const Paths& paths) const {
    std::string out;
    for (const auto& p : paths) out += "W\t" + p + "\n";
    return out;
  }
  std::string change_file() const { return read_file(data_dir() / "dv_sync.txt"); }

  // tmp_ has to come before picard_, whose initial value writes a file into it.
  test_support::TempFolder tmp_;
  std::string picard_ = tmp_.write("opt/picard", "#!/bin/sh\n").string();
  test_support::FakeServerClient server_;
  test_support::RecordingChildProcesses children_;
  std::vector<long> pauses_;
};

TEST_F(PicardOpen, AtMostTwoHundredFilesGoAndEveryRequestPathIsRecorded) {
  Paths paths;
  // One song over the limit: 200 are sent and counted, but all 201 appear in the change file.
  for (int i = 0; i < 201; ++i) paths.push_back(song(std::to_string(i) + ".mp3"));
  EXPECT_EQ(open(paths), 200u);
  ASSERT_EQ(children_.detached.size(), 1u);
  Paths argv{picard_};
  argv.insert(argv.end(), paths.begin(), paths.begin() + 200);
  EXPECT_EQ(children_.detached[0], argv);
  // A single start is followed by a pause too, not only one with another start behind it.
  EXPECT_EQ(pauses_, std::vector<long>{400});
  EXPECT_EQ(change_file(), w_lines(paths));
}

TEST_F(PicardOpen, MissingFilesAndFoldersArePassedOverButRecordedAndTwiceCountsTwice) {
  const auto a = song("a.mp3");
  // Two of the four entries are usable, and they are the same song, which is sent twice. The
  // record keeps all four, in request order.
  const Paths paths{tmp_.str() + "/missing.mp3", a, tmp_.str() + "/music", a};
  EXPECT_EQ(open(paths), 2u);
  EXPECT_EQ(children_.detached, (std::vector<Paths>{{picard_, a, a}}));
  EXPECT_EQ(change_file(), w_lines(paths));
}

TEST_F(PicardOpen, WithoutFilesOrWithoutPicardNothingStartsAndNothingIsRecorded) {
  const Paths missing{tmp_.str() + "/missing.mp3"};
  EXPECT_EQ(open(missing), fail("no files to send"));
  EXPECT_EQ(open({}), fail("no files to send"));
  fs::remove(data_dir() / "picard_path.txt");
  if (find_picard(env(), nullptr)) GTEST_SKIP() << "a Picard is installed for the whole system";
  // The same list failed with "no files to send" while Picard was there, so the search comes
  // before the look at the files.
  EXPECT_EQ(open(missing), fail("PICARD_NOT_FOUND"));
  EXPECT_EQ(open({song("a.mp3")}), fail("PICARD_NOT_FOUND"));
  EXPECT_TRUE(children_.detached.empty());
  EXPECT_FALSE(fs::exists(data_dir() / "dv_sync.txt"));
}

// Paths near the system's limit of 4095 bytes, so that a few fill a start.
TEST_F(PicardOpen, AFailedStartEndsTheRequestWithItsTextAndNoRecord) {
  fs::path deep = tmp_.path();
  while (deep.native().size() < 3800) deep /= std::string(200, 'd');
  Paths paths;
  for (int i = 0; i < 13; ++i)
    paths.push_back(tmp_.write((deep / std::to_string(i)).lexically_relative(tmp_.path()).string(), "x"));
  // Each step adds 201 bytes, so the folder ends between 3800 and 4000 bytes and a start holds
  // five or six paths. Thirteen then split into 5 + 5 + 3 or 6 + 6 + 1, three starts either way.
  ASSERT_EQ(picard_batches(paths).size(), 3u);
  // Counted from 0, so this is the second start.
  children_.failing_starts[1] = "Permission denied (os error 13)";
  EXPECT_EQ(open(paths), fail("Permission denied (os error 13)"));
  EXPECT_EQ(children_.detached.size(), 2u);  // the third is never started
  // The program itself is the extra argument.
  EXPECT_EQ(children_.detached[0].size(), 1 + picard_batches(paths)[0].size());
  // One pause, after the start that worked; the failed one adds none.
  EXPECT_EQ(pauses_, std::vector<long>{400});
  EXPECT_FALSE(fs::exists(data_dir() / "dv_sync.txt"));
}

// A relative path could pass for an option, an empty one names the working
// folder and one holding NUL a different file: the request is refused whole.
TEST_F(PicardOpen, PathsThatNameNoSongRefuseTheRequest) {
  const auto a = song("a.mp3");
  // With the working folder moved to "music", "-x.mp3" names a real file, so it is refused for
  // being relative and not for being missing.
  song("-x.mp3");
  const fs::path before = fs::current_path();
  fs::current_path(tmp_.path() / "music");
  // The length 5 keeps the NUL and the ".txt" behind it; a plain literal would end at the NUL and
  // leave the good path. The message shows the NUL as \0.
  const std::pair<Paths, std::string> cases[] = {
      {{a, "-x.mp3"}, "Invalid path: -x.mp3"},
      {{""}, "Invalid path: \"\""},
      {{a, a + std::string("\0.txt", 5)}, "Invalid path: " + a + "\\0.txt"},
  };
  for (const auto& [paths, why] : cases) EXPECT_EQ(open(paths), fail(why)) << why;
  // The working folder belongs to the whole process, so it is put back before the temporary one
  // goes away.
  fs::current_path(before);
  EXPECT_TRUE(children_.detached.empty());
  EXPECT_FALSE(fs::exists(data_dir() / "dv_sync.txt"));
}

TEST_F(PicardOpen, WhileJoinedAServerSongIsRefusedBeforeTheSearch) {
  server_.joined = true;
  server_.name = "Den";
  // With no remembered Picard, the server's refusal must still be the answer, which shows that the
  // guard runs first.
  fs::remove(data_dir() / "picard_path.txt");
  EXPECT_EQ(open({song("a.mp3"), "/server/song.mp3"}),
            fail("This song is on Den (REVUV OZOZUZ) - edit it on that computer"));
  test_support::write_file(data_dir() / "picard_path.txt", picard_);
  EXPECT_EQ(open({song("a.mp3")}), 1u);  // local songs pass the guard
  EXPECT_EQ(children_.detached.size(), 1u);
}

}  // namespace
}  // namespace velmo::tagedit
