#include "shell/cmdline_files.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace velmo::shell {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

class CmdlineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"a.mp3", "b.txt", "x.MP3", "y.wav", "F/z.flac", "F/A.mp3", "F/.hidden.mp3",
                          "F/_Duplicates/d.mp3", "F/__MACOSX/m.mp3", "F/sub/s.ogg", "F/notes.txt"})
      root_.write(f, "x");
    take_enqueued();  // the list is process-wide: start each test empty
  }

  std::string p(const std::string& relative) const { return (root_.path() / relative).native(); }

  // The program path comes first, as in every start.
  Paths run(Paths args, const fs::path& cwd = {}) {
    args.insert(args.begin(), p("a.mp3"));
    collect_cmdline_files(args, cwd);
    return take_enqueued().paths;
  }

  test_support::TempFolder root_;
};

TEST_F(CmdlineFiles, ArgumentListsAsAStartGivesThem) {
  struct Case {
    const char* what;
    Paths args;
    Paths added;
  } cases[] = {
      {"only the program path", {}, {}},
      {"audio file kept, text file and folder dropped", {p("a.mp3"), p("b.txt"), p("F")}, {p("a.mp3")}},
      {"queue mode walks folders in place",
       {"--enqueue", p("F"), p("x.MP3")},
       {p("F/A.mp3"), p("F/sub/s.ogg"), p("F/z.flac"), p("x.MP3")}},
      {"queue mode ignores what comes before --enqueue", {p("x.MP3"), "--enqueue", p("y.wav")}, {p("y.wav")}},
      {"other options are ignored", {"--enqueue", "--verbose", "--enqueue", p("x.MP3")}, {p("x.MP3")}},
      {"the same path twice is added twice", {p("x.MP3"), p("x.MP3")}, {p("x.MP3"), p("x.MP3")}},
      {"the option in capitals is just another option", {"--ENQUEUE", p("F"), p("x.MP3")}, {p("x.MP3")}},
      {"single hyphens and other files are dropped", {"-", "-x", p("b.txt")}, {}},
      {"missing paths are passed on for the page to name",
       {p("gone.mp3"), p("gone folder"), p("y.wav")},
       {p("gone.mp3"), p("gone folder"), p("y.wav")}},
      {"a missing path in queue mode too", {"--enqueue", p("gone.mp3")}, {p("gone.mp3")}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.args), c.added) << c.what;
}

// A later start's relative paths name files where that start was run, and
// reach the running instance joined to that folder.
TEST_F(CmdlineFiles, RelativePathsResolveAgainstTheStartsOwnFolder) {
  EXPECT_EQ(run({"x.MP3", "b.txt", "F"}, root_.path()), Paths{p("x.MP3")});
  EXPECT_EQ(run({"--enqueue", "sub"}, root_.path() / "F"), Paths{p("F/sub/s.ogg")});
  EXPECT_EQ(run({p("y.wav")}, "/nonexistent"), Paths{p("y.wav")});  // absolute paths stay as given
}

TEST_F(CmdlineFiles, EachPathIsTakenOnceInTheOrderOfTheStarts) {
  EXPECT_EQ(collect_cmdline_files(Paths{"velmo", p("x.MP3")}), 1u);
  EXPECT_EQ(collect_cmdline_files(Paths{"velmo", "--enqueue", p("F/sub"), p("y.wav")}), 2u);
  EXPECT_EQ(take_enqueued().paths, (Paths{p("x.MP3"), p("F/sub/s.ogg"), p("y.wav")}));
  EXPECT_EQ(take_enqueued().paths, Paths{});
}

// Dropped paths: audio files and folders' audio files in their order, other
// files left out, missing paths kept.
TEST_F(CmdlineFiles, DroppedPathsAreTakenAsQueueModeTakesThem) {
  EXPECT_EQ(dropped_files(Paths{p("y.wav"), p("b.txt"), p("F/sub"), p("gone.mp3"), p("x.MP3")}).paths,
            (Paths{p("y.wav"), p("F/sub/s.ogg"), p("gone.mp3"), p("x.MP3")}));
  EXPECT_EQ(dropped_files(Paths{}).paths, Paths{});
  EXPECT_EQ(take_enqueued().paths, Paths{});  // the command line's list is not touched
}

// A file whose name is not UTF-8 reaches the page named as far as it can be
// shown, and marked so that the page refuses it for its name rather than
// calling it missing.
TEST_F(CmdlineFiles, ANameThatIsNotTextIsAnsweredAsSuch) {
  const std::string bad = p("caf\xE9 \xFF.mp3");
  root_.write("caf\xE9 \xFF.mp3", "x");
  const auto taken = run({bad, p("a.mp3")});
  ASSERT_EQ(taken, (Paths{bad, p("a.mp3")}));
  const Json want = Json::array({Json{{"invalid_name", p("caf\uFFFD \uFFFD.mp3")}}, p("a.mp3")});
  EXPECT_EQ(enqueued_answer({taken}), want);
}

// The same holds for the files an "--enqueue" folder holds: its walk hands on
// the names that open them, also below a folder whose own name is not text.
TEST_F(CmdlineFiles, NamesThatAreNotTextInAQueuedFolderAreAnsweredAsSuch) {
  root_.write("G/caf\xE9.mp3", "x");
  root_.write("G/\xFF/s.ogg", "x");
  root_.write("G/ok.mp3", "x");
  const auto taken = run({"--enqueue", p("G")});
  ASSERT_EQ(taken, (Paths{p("G/caf\xE9.mp3"), p("G/ok.mp3"), p("G/\xFF/s.ogg")}));
  for (const auto& path : taken) EXPECT_TRUE(fs::exists(path)) << path;
  const Json want = Json::array(
      {Json{{"invalid_name", p("G/caf\uFFFD.mp3")}}, p("G/ok.mp3"), Json{{"invalid_name", p("G/\uFFFD/s.ogg")}}});
  EXPECT_EQ(enqueued_answer({taken}), want);
}

// A long list is taken a piece at a time, oldest first, each path once; a
// start whose folders held more than the walk takes says so once, with the
// limit, after the paths of the take that follows it.
TEST_F(CmdlineFiles, ALongListIsTakenInPiecesAndACutIsToldOnce) {
  for (int i = 0; i < 5; ++i) root_.write("L/" + std::to_string(i) + ".mp3", "x");
  collect_cmdline_files(Paths{"velmo", p("x.MP3"), p("y.wav"), p("a.mp3")});
  EXPECT_EQ(take_enqueued(2).paths, (Paths{p("x.MP3"), p("y.wav")}));
  EXPECT_EQ(take_enqueued(2).paths, Paths{p("a.mp3")});
  EXPECT_EQ(take_enqueued(2).paths, Paths{});

  const NamedFiles dropped = dropped_files(Paths{p("L")});
  EXPECT_EQ(dropped.paths.size(), 5u);
  EXPECT_FALSE(dropped.cut);
  EXPECT_EQ(enqueued_answer({{p("y.wav")}, true}), Json::array({p("y.wav"), Json{{"cut_at", collect_limit()}}}));
}

}  // namespace
}  // namespace velmo::shell
