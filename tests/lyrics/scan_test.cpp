/*
 * Drives the lyrics scan with a scripted lookup, a fixed clock and pauses that are recorded
 * instead of waited for, so that runs are quick and repeatable. Most tests build songs in a
 * temporary folder, queue lookup outcomes, run the scan on the calling thread and then compare its
 * state, the recorded pauses and the two files it leaves in the data folder. The hooks on_lookup
 * and on_pause let a test read the state or set the stop flag in the middle of a run. The last two
 * tests swap in the real lookup against a local server and the real thread.
 */
#include "lyrics/scan.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <deque>
#include <thread>
#include <map>

#include "lyrics/lookup.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_folder.hpp"
#include "util/text.hpp"

namespace velmo::lyrics {
namespace {

using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

// The clock stands still at this value, so a miss can be placed exactly on the edge of its
// lifetime.
constexpr int64_t kNow = 1'800'000'000;

// Callers that queue an outcome pass an empty path, because the fixture's lookup puts in the file
// that belongs to the song being asked for.
LyricsResult saved_result(const std::string& path) { return {"la", false, "lrclib", sibling_path(path, "lrc")}; }

// A scan over songs in a temporary folder with a scripted lookup: each call
// takes the next outcome (the last repeats), and the stop flag can be set
// from inside a lookup or a pause.
struct ScanFixture {
  TempFolder dir;
  LyricsScan scan;
  // While this is empty, each lookup answers with saved lyrics.
  std::deque<LookupResult<LyricsResult>> outcomes;
  std::vector<std::string> looked_up;  // the titles asked for
  std::vector<std::chrono::milliseconds> pauses;
  std::function<void()> on_lookup;
  std::function<void()> on_pause;

  std::filesystem::path miss_file() const { return dir.path() / "data/lyrics-misses.json"; }
  std::filesystem::path done_file() const { return dir.path() / "data/lyrics-scan-done.json"; }

  // An existing file is left as it is, so the same name can be asked for twice. The path is made
  // under "m", apart from the scan's own files in "data".
  ScanItem song(const std::string& name, const std::string& title = "T", const std::string& artist = "") {
    const auto path = dir.path() / "m" / name;
    if (!std::filesystem::exists(path)) write_file(path, "");
    return {path.string(), artist, title, "", 100};
  }

  // The callbacks hold a pointer to this fixture, so it must outlive the scan that uses them.
  ScanEnv env() {
    return ScanEnv{
        .lookup =
            [this](const std::string& path, const std::string&, const std::string& title, const std::string&,
                   double) -> LookupResult<LyricsResult> {
          // Recorded before the hook runs, so a hook that reads looked_up.size() counts the
          // current lookup too.
          looked_up.push_back(title);
          if (on_lookup) on_lookup();
          LookupResult<LyricsResult> r =
              outcomes.empty() ? LookupResult<LyricsResult>(saved_result(path)) : outcomes.front();
          // The last outcome stays in the queue, which is how a single queued error answers every
          // later song.
          if (outcomes.size() > 1) outcomes.pop_front();
          // A non-empty file means the lyrics were saved, and it is pointed at this song's path.
          // An empty one stays empty, as it stands for lyrics that were found but not saved.
          if (r && !r->file.empty()) r->file = sibling_path(path, "lrc");
          return r;
        },
        .unix_now = [] { return kNow; },
        .sleep =
            [this](std::chrono::milliseconds d) {
              // Nothing is waited for. The pause is recorded before the hook runs, so the hook
              // sees its own pause in the count.
              pauses.push_back(d);
              if (on_pause) on_pause();
            },
        .start_thread = [](std::function<void()> body) -> Status {
          // The whole scan runs inside start(), so the state read after start() returns is the
          // final one.
          body();
          return {};
        },
    };
  }

  // Calls work() directly, without start(), and therefore makes the data folder first. The scan
  // and the recorded lists carry over when a test calls this twice.
  LyricsScanState run(std::vector<ScanItem> items) {
    std::filesystem::create_directories(miss_file().parent_path());
    scan.work(miss_file(), items, env());
    return scan.state();
  }
};

LookupResult<LyricsResult> error(LookupFailure kind, std::string_view sentence) {
  return std::unexpected(LookupError{kind, std::string(sentence)});
}

TEST(LyricsScan, StateBeforeAnyScanIsAllEmpty) {
  LyricsScan scan;
  EXPECT_EQ(scan_state_json(scan.state()),
            R"({"running":false,"total":0,"done":0,"had":0,"found":0,"missed":0,"failed":0,"current":"","msg":""})");
}

TEST(LyricsScan, AnEmptyListWritesBothFilesEmpty) {
  ScanFixture f;
  // The data folder does not exist yet here, unlike in run(), so start() has to cope with that.
  ASSERT_TRUE(f.scan.start(f.dir.path() / "data", {}, f.env()));
  const auto s = f.scan.state();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.msg, "Done: 0 found and saved, 0 already had lyrics, 0 not on the site");
  // The done file is a list of paths, the miss file an object from path to the time of the miss.
  EXPECT_EQ(read_file(f.done_file()), "[]");
  EXPECT_EQ(read_file(f.miss_file()), "{}");
}

TEST(LyricsScan, OutcomesAreCountedAndRecordedInTheirFiles) {
  ScanFixture f;
  auto stored = f.song("stored.mp3");
  write_file(sibling_path(stored.path, "txt"), "words");
  // The four outcomes go in order to found, unsaved, missing and broken. The other three songs use
  // none: stored has its words beside it, one has no path, and FOUND.mp3 has the same lower-cased
  // path as found.mp3.
  f.outcomes = {saved_result(""), LyricsResult{"la", false, "lrclib", ""},
                error(LookupFailure::NotFound, "No lyrics found for  - T"),
                error(LookupFailure::Other, "The lyrics site answered 500")};
  const auto s = f.run({f.song("found.mp3", "F", "Ar"), f.song("unsaved.mp3"), stored, f.song("missing.mp3"),
                        f.song("broken.mp3"), {"", "", "none", "", 0}, f.song("FOUND.mp3")});
  // The two that already had lyrics are stored.mp3, by its txt file, and FOUND.mp3, by the entry
  // made for found.mp3 earlier in this run.
  EXPECT_EQ(s.msg, "Done: 1 found and saved, 2 already had lyrics, 1 not on the site");
  EXPECT_EQ(s.total, 7u);
  EXPECT_EQ(s.done, 7u);
  EXPECT_EQ(s.failed, 3u);  // not saved, a 500, no file
  EXPECT_EQ(s.current, "");
  EXPECT_EQ(f.looked_up.size(), 4u);
  // One pause for each lookup and none for songs settled without one.
  EXPECT_EQ(f.pauses, std::vector<std::chrono::milliseconds>(4, std::chrono::milliseconds(700)));

  const auto done = load_scan_done(f.done_file());
  // found.mp3 and stored.mp3. The songs that failed are left out, and FOUND.mp3 adds no key of its
  // own.
  EXPECT_EQ(done.size(), 2u);
  EXPECT_TRUE(done.contains(lower_case(f.dir.str() + "/m/found.mp3")));
  const auto misses = load_lyrics_misses(f.miss_file());
  ASSERT_EQ(misses.size(), 1u);
  EXPECT_EQ(misses.begin()->second, static_cast<uint64_t>(kNow));
}

// The scan goes by the kind of failure; the sentence is only for people.
TEST(LyricsScan, TheKindOfFailureDecidesNotItsWording) {
  struct Case {
    LookupFailure kind;
    uint64_t missed, failed;
    bool slowed;
  };
  const Case cases[] = {
      {LookupFailure::NotFound, 1, 0, false},
      {LookupFailure::RateLimited, 0, 0, true},
      {LookupFailure::Unreachable, 0, 1, false},
      {LookupFailure::Other, 0, 1, false},
  };
  for (const Case& c : cases) {
    ScanFixture f;
    // A wording that reads like another kind of failure.
    f.outcomes = {error(c.kind, "Couldn't reach (429): No lyrics found"), saved_result("")};
    const auto s = f.run({f.song("a.mp3")});
    EXPECT_EQ(s.missed, c.missed) << static_cast<int>(c.kind);
    EXPECT_EQ(s.failed, c.failed) << static_cast<int>(c.kind);
    // A rate limit adds its one-second waits, while the other kinds leave just the single pause
    // after the lookup.
    EXPECT_EQ(f.pauses.size() > 1, c.slowed) << static_cast<int>(c.kind);
  }
}

TEST(LyricsScan, MissesExpireAtNinetyDaysAndBadFilesCountAsEmpty) {
  ScanFixture f;
  auto old = f.song("old.mp3"), recent = f.song("recent.mp3"), future = f.song("future.mp3"), had = f.song("had.mp3");
  // The miss file's keys are lower-cased paths, as the scan writes them.
  write_file(f.miss_file(), fmt::format(R"({{"{}":{},"{}":{},"{}":{}}})", lower_case(old.path), kNow - kMissLifetimeS,
                                        lower_case(recent.path), kNow - kMissLifetimeS + 1, lower_case(future.path),
                                        kNow + 50));
  write_file(f.done_file(), fmt::format(R"(["{}"])", lower_case(had.path)));
  std::string opening;
  // Taken during the lookup, because the closing message replaces this one when the run ends.
  f.on_lookup = [&] { opening = f.scan.state().msg; };
  f.outcomes = {error(LookupFailure::NotFound, "No lyrics found for  - T")};
  auto s = f.run({old, recent, future, had});
  EXPECT_EQ(opening, "Scanning 1 songs without lyrics (1 of the 4 already have them, 2 weren't on the site lately)");
  EXPECT_EQ(f.looked_up.size(), 1u);
  // The three are the two remembered misses that were skipped and old.mp3, which was asked for
  // again and missed.
  EXPECT_EQ(s.msg, "Done: 0 found and saved, 1 already had lyrics, 3 not on the site");
  // The fresh miss replaces the expired time, so its lifetime starts over.
  EXPECT_EQ(load_lyrics_misses(f.miss_file()).at(lower_case(old.path)), static_cast<uint64_t>(kNow));

  // One negative value spoils the whole miss file.
  write_file(f.miss_file(), fmt::format(R"({{"{}":-1,"{}":{}}})", lower_case(old.path), lower_case(recent.path), kNow));
  // The list still holds the first run's lookup. The queued NotFound is still there as well and
  // answers both songs below.
  f.looked_up.clear();
  s = f.run({old, recent});
  // recent.mp3 has a valid entry from this very second, yet it is asked for again because the file
  // it stands in counts as empty.
  EXPECT_EQ(f.looked_up.size(), 2u);
  EXPECT_EQ(load_lyrics_misses(f.miss_file()).size(), 2u);
}

TEST(LyricsScan, ArtistWithoutTitleLooksUpTheFileName) {
  ScanFixture f;
  std::string current;
  f.on_lookup = [&] { current = f.scan.state().current; };
  f.run({f.song("Song Name.flac", "", "Ar")});
  // The progress text shows the tags as given, with the title left blank, although the lookup
  // itself gets the file name without its extension.
  EXPECT_EQ(current, "Ar - ");
  EXPECT_EQ(f.looked_up, std::vector<std::string>{"Song Name"});
}

TEST(LyricsScan, AStopBeforeTheFirstSongOrDuringTheLast) {
  ScanFixture f;
  auto a = f.song("a.mp3"), b = f.song("b.mp3");
  // work() does not clear a stop that was set before it, so the run ends before its first song.
  f.scan.stop();
  auto s = f.run({a, b});
  EXPECT_EQ(s.msg, "Stopped - SCAN again carries on");
  EXPECT_EQ(s.done, 0u);
  // A stopped run still writes its done file.
  EXPECT_EQ(read_file(f.done_file()), "[]");

  // The flag is read only before a song.
  ScanFixture g;
  a = g.song("a.mp3");
  // No song follows this one, so the flag is not read again and the run closes as done, not as
  // stopped.
  g.on_lookup = [&] { g.scan.stop(); };
  s = g.run({a});
  EXPECT_EQ(s.msg, "Done: 1 found and saved, 0 already had lyrics, 0 not on the site");
}

TEST(LyricsScan, ARateLimitWaitsUpToAMinuteAndAStopEndsTheWait) {
  ScanFixture f;
  auto a = f.song("a.mp3"), b = f.song("b.mp3");
  f.outcomes = {error(LookupFailure::RateLimited, kRateLimited)};
  std::vector<std::string> messages;
  f.on_pause = [&] {
    messages.push_back(f.scan.state().msg);
    // The wait is made of one-second pauses so that a stop can end it early. Here it comes in the
    // third, leaving three seconds, the usual 700 ms pause, and then the stop before b.mp3.
    if (f.pauses.size() == 3) f.scan.stop();
  };
  const auto s = f.run({a, b});
  EXPECT_EQ(f.pauses, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(1),
                                                              std::chrono::seconds(1), std::chrono::milliseconds(700)}));
  EXPECT_EQ(messages.front(), "The lyrics site asked to slow down - waiting a minute...");
  // The fourth pause comes after the wait, when the ordinary message is back in place of the one
  // about slowing down.
  EXPECT_EQ(messages.back(), "Scanning the songs without lyrics...");
  EXPECT_EQ(s.msg, "Stopped - SCAN again carries on");
  // Being told to slow down says nothing about the song, so it counts neither as failed nor as a
  // miss.
  EXPECT_EQ(s.failed, 0u);
  EXPECT_EQ(load_lyrics_misses(f.miss_file()).size(), 0u);

  ScanFixture g;
  g.outcomes = {error(LookupFailure::RateLimited, kRateLimited), saved_result("")};
  g.run({g.song("a.mp3")});
  EXPECT_EQ(g.pauses.size(), 61u);  // sixty seconds, then the pause after the lookup
}

TEST(LyricsScan, FiveUnreachableInARowStopUnlessAFoundSongBreaksTheRun) {
  ScanFixture f;
  std::vector<ScanItem> items;
  for (int i = 0; i < 4; ++i) items.push_back(f.song(fmt::format("{}.mp3", i)));
  auto stored = f.song("stored.mp3");
  // This song is settled without a lookup, so it neither adds to the run of unreachable answers
  // nor breaks it.
  write_file(sibling_path(stored.path, "lrc"), "x");
  items.push_back(stored);
  items.push_back(f.song("5.mp3"));
  items.push_back(f.song("6.mp3"));
  f.outcomes = {error(LookupFailure::Unreachable, kNoConnection)};
  auto s = f.run(items);
  EXPECT_EQ(s.msg, fmt::format("Stopped: {}", kNoConnection));
  // Four unreachable songs, the stored one and the fifth unreachable one; 6.mp3 is not reached.
  EXPECT_EQ(s.done, 6u);
  EXPECT_EQ(s.failed, 5u);
  EXPECT_EQ(f.pauses.size(), 4u);  // no pause after the fifth

  ScanFixture g;
  std::vector<ScanItem> again;
  for (int i = 0; i < 9; ++i) again.push_back(g.song(fmt::format("{}.mp3", i)));
  // Four unreachable answers, one found, then the last outcome repeats for the remaining four
  // songs. Neither run gets to five, so the scan goes through to its end.
  g.outcomes = {error(LookupFailure::Unreachable, kNoConnection), error(LookupFailure::Unreachable, kNoConnection), error(LookupFailure::Unreachable, kNoConnection), error(LookupFailure::Unreachable, kNoConnection),
                saved_result(""),     error(LookupFailure::Unreachable, kNoConnection)};
  s = g.run(again);
  EXPECT_EQ(s.msg, "Done: 1 found and saved, 0 already had lyrics, 0 not on the site");
}

TEST(LyricsScan, FoundSongsAloneNeverWriteTheDoneFileBeforeTheEnd) {
  ScanFixture f;
  std::vector<ScanItem> items;
  for (int i = 0; i < 250; ++i) items.push_back(f.song(fmt::format("{}.mp3", i)));
  auto stored = f.song("stored.mp3");
  write_file(sibling_path(stored.path, "txt"), "x");
  items.push_back(stored);
  items.push_back(f.song("last.mp3"));
  bool written_early = false;
  size_t entries_before_last = 0;
  // The first 250 lookups are the found songs and must see no done file. The 251st is last.mp3,
  // which comes after the stored song and must see 250 + 1 = 251 entries.
  f.on_lookup = [&] {
    if (f.looked_up.size() <= 250) written_early |= std::filesystem::exists(f.done_file());
    else entries_before_last = load_scan_done(f.done_file()).size();
  };
  f.run(items);
  EXPECT_FALSE(written_early);
  EXPECT_EQ(entries_before_last, 251u);
  EXPECT_EQ(load_scan_done(f.done_file()).size(), 252u);
}

TEST(LyricsScan, StartRefusesWhileRunningAndWhenNoThreadStarts) {
  ScanFixture f;
  std::function<void()> pending;
  auto env = f.env();
  // Keeps the thread's body instead of running it, which holds the scan between started and
  // finished for as long as the test needs.
  env.start_thread = [&](std::function<void()> body) -> Status {
    pending = std::move(body);
    return {};
  };
  ASSERT_TRUE(f.scan.start(f.dir.path() / "data", {f.song("a.mp3")}, env));
  EXPECT_TRUE(f.scan.state().running);
  auto again = f.scan.start(f.dir.path() / "data", {}, env);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "The lyrics scan is already running");
  // The refused start came with an empty list, so a total of 1 shows that it left the running
  // scan's state alone.
  EXPECT_EQ(f.scan.state().total, 1u);
  pending();
  EXPECT_FALSE(f.scan.state().running);

  env.start_thread = [](std::function<void()>) -> Status { return fail("Resource temporarily unavailable (os error 11)"); };
  auto refused = f.scan.start(f.dir.path() / "data", {}, env);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "could not start the lyrics scan (Resource temporarily unavailable (os error 11))");
  // A thread that cannot start must not leave the scan marked as running, or every later start
  // would be refused.
  EXPECT_FALSE(f.scan.state().running);
}

// The scan's lookups are the command's: an answer the panel would cut is
// found but not saved, so the song counts as failed and is asked again.
TEST(LyricsScan, AnAnswerThePanelWouldCutIsNeitherSavedNorDone) {
  ScanFixture f;
  std::string lines;
  // 6000 lines against the panel's 5000, with seconds kept below 60 by the remainder.
  for (int i = 0; i < 6000; ++i) lines += fmt::format("[00:{:02}.00] la\n", i % 60);
  test_support::FakeHttpServer server;
  server.reply(test_support::http_answer(
      "HTTP/1.0 200 OK", nlohmann::json::array({nlohmann::json{{"syncedLyrics", lines}}}).dump()));
  auto env = f.env();
  const LyricsService service{.base = "http://127.0.0.1:" + std::to_string(server.port())};
  // Replaces the scripted lookup with the real one, so the length check and the saving are those
  // of the command.
  env.lookup = [&](const std::string& path, const std::string& artist, const std::string& title,
                   const std::string& album, double dur) { return lookup_lyrics(service, path, artist, title, album, dur); };
  const auto song = f.song("long.mp3", "T", "Ar");
  std::filesystem::create_directories(f.miss_file().parent_path());
  f.scan.work(f.miss_file(), {song}, env);
  const auto s = f.scan.state();
  EXPECT_EQ(s.found, 0u);
  EXPECT_EQ(s.failed, 1u);
  EXPECT_FALSE(std::filesystem::exists(sibling_path(song.path, "lrc")));
  // With no entry here, the next scan does not take the song as settled.
  EXPECT_TRUE(load_scan_done(f.done_file()).empty());
}

// The process's own scan, which outlives its thread.
TEST(LyricsScan, TheSystemThreadRunsTheScanToItsEnd) {
  TempFolder dir;
  LyricsScan& scan = lyrics_scan();
  // The list is empty, so this lookup is not called; the rest of the environment is the system's
  // own.
  auto env = system_scan_env([](auto&&...) -> LookupResult<LyricsResult> { return error(LookupFailure::Other, "unused"); });
  ASSERT_TRUE(scan.start(dir.path() / "data", {}, env));
  // Waits up to 2000 times 5 ms, about ten seconds, for the other thread. The folder is removed
  // when the test ends, so the scan has to be finished by then.
  for (int i = 0; i < 2000 && scan.state().running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(scan.state().running);
  EXPECT_EQ(read_file(dir.path() / "data/lyrics-misses.json"), "{}");
}

}  // namespace
}  // namespace velmo::lyrics
