// The song cache: names, the index, pruning, and downloads against a
// scripted loopback server.
#include "netlib/song_cache.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <limits>

#include "netlib/net_client.hpp"
#include "quick_options.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

namespace fs = std::filesystem;
using test_support::FakeHttpServer;
using test_support::http_answer;
using test_support::read_file;
using test_support::write_file;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Resizing an empty file normally gives it its length without storing data, so hundreds of MiB
// cost next to no disk. The time has to be set last, because creating and resizing both update it.
void sparse_file(const fs::path& file, uint64_t size, fs::file_time_type written) {
  std::ofstream(file).close();
  fs::resize_file(file, size);
  fs::last_write_time(file, written);
}

// Directory order is unspecified, so the names are sorted to allow plain comparison. Subfolders
// appear as names but are not entered, and a folder that does not exist makes the iterator throw.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// A request text begins with its method and path, so a start such as "GET /child/file" matches
// whatever the query says. The counts of one below also depend on stat requests not beginning that
// way.
size_t count_of(const std::vector<std::string>& requests, std::string_view start) {
  return std::ranges::count_if(requests, [&](const std::string& r) { return r.starts_with(start); });
}

TEST(SongCacheNames, KeysExtensionsAndStats) {
  // Stored copies are looked up by this key, so a hash that gave other values would no longer find
  // the copies already on disk. These fixed values catch such a change.
  EXPECT_EQ(cache_key("abc"), "ef09e0f4895a251d");
  EXPECT_EQ(cache_key(""), "30406ea523c53def");
  // Keys about the hash's 8-byte words: the closing byte ends one, starts
  // one or falls inside one.
  EXPECT_EQ(cache_key("1234567"), "b9a4f30e757fe044");
  // Counting one closing byte, 7 characters fill a word exactly, 8 spill into a second word, 15
  // fill two words and 16 start a third.
  EXPECT_EQ(cache_key("12345678"), "40cc4e544a5af2cd");
  EXPECT_EQ(cache_key("123456789012345"), "2ce65c932bd5eff4");
  EXPECT_EQ(cache_key("1234567890123456"), "af1a5c0309851124");
  EXPECT_EQ(cache_key("D:\\Music\\Album 7\\Song 71.mp3"), "95551a6b3d410ad6");
  // The name is key, mtime, size and extension. A path without an extension gets "bin".
  EXPECT_EQ(cached_name("abc", {42, 7}), "ef09e0f4895a251d-42-7.bin");

  // Both slash and backslash end a folder name, so the dot in "x.dir" is not taken for the song's.
  // A leading dot makes a hidden name, not an extension, while a trailing dot gives an empty
  // extension rather than "bin". Lower-casing reaches beyond ASCII, as "ÖGG" shows.
  const std::pair<const char*, const char*> extensions[] = {
      {"D:\\Music\\Song.MP3", "mp3"}, {"D:\\Music\\a.b.Flac", "flac"}, {"D:\\Music\\.hidden", "bin"},
      {"D:\\Music\\song", "bin"},     {"/music/x.dir/..", "bin"},      {"/music/song.", ""},
      {"/music/Ä.ÖGG", "ögg"},
  };
  for (const auto& [path, ext] : extensions) EXPECT_EQ(cache_extension(path), ext) << path;

  // The copy's own name keeps only a plain extension: none that looks like a
  // download in progress, and none that the system would cut or split.
  const std::pair<std::string, const char*> copy_extensions[] = {
      {"D:\\x.Part", "bin"}, {"D:\\x.mp3", "mp3"}, {"/m/\xC3\x84.\xC3\x96GG", "bin"},
      {std::string("/m/x.mp3\0.part", 14), "bin"}, {"/m/x." + std::string(17, 'a'), "bin"},
  };
  // The length of 14 keeps the NUL and the ".part" behind it inside the string; without it the
  // literal would end at ".mp3" and test nothing new. Here "ÖGG" becomes "bin", although
  // cache_extension accepts it.
  for (const auto& [path, ext] : copy_extensions)
    EXPECT_TRUE(cached_name(path, {1, 2}).ends_with(fmt::format("-1-2.{}", ext))) << path;
  // The ending is added to the whole name, not swapped for the extension. The index and the
  // pruning both pass over names that end this way.
  EXPECT_EQ(download_name("/c/k-1-2.bin"), "/c/k-1-2.bin.part");

  struct Stat {
    const char* body;
    uint64_t mtime, size;
  };
  // Each field is judged on its own: a negative number, a fraction, a string or a missing field
  // reads as 0 and leaves the other field alone. An array has neither field, so both are 0.
  const Stat stats[] = {
      {R"({"mtime":42,"size":7})", 42, 7},      {R"({"size":7,"mtime":-1})", 0, 7},
      {R"({"mtime":1.5,"size":"7"})", 0, 0},    {"[42,7]", 0, 0},
      {R"({"mtime":18446744073709551615})", std::numeric_limits<uint64_t>::max(), 0},
  };
  for (const auto& s : stats) {
    const auto stat = read_file_stat(s.body);
    ASSERT_TRUE(stat) << s.body;
    EXPECT_EQ(std::pair(stat->mtime, stat->size), std::pair(s.mtime, s.size)) << s.body;
  }
  // Text that does not parse gives no stat at all, unlike valid JSON of the wrong shape above.
  // 1e999 is well-formed but too large for a double, and it fails the whole body instead of
  // reading as 0.
  EXPECT_FALSE(read_file_stat("not json"));
  EXPECT_FALSE(read_file_stat(R"({"mtime":1e999})"));
  EXPECT_FALSE(read_file_stat(std::string(300, '[')));

  EXPECT_EQ(cache_limit_bytes(256), 256 * kMiB);
  // The shift leaves 2^45 - 1, and times 2^20 that is 2^65 - 2^20, too much for 64 bits. The
  // result must stay at the maximum; plain multiplication would wrap round to 2^64 - 2^20.
  EXPECT_EQ(cache_limit_bytes(std::numeric_limits<uint64_t>::max() >> 19), std::numeric_limits<uint64_t>::max());
}

TEST(SongCacheIndex, ListsCopiesByKeyAndRebuildsAfterThreeSeconds) {
  test_support::TempFolder folder;
  const auto& dir = folder.path();
  // The index reads this variable through the lambda, so the test moves time by changing it and
  // never has to sleep.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  CacheIndex index([&] { return now; });

  // Sixteen hex digits at the start are enough for a listing, even with nothing after them.
  // "short.mp3" has no such key, the ".part" file is a download, and folders are left out even
  // when their name starts with a key.
  write_file(dir / "0123456789abcdef", "x");
  write_file(dir / "short.mp3", "x");
  write_file(dir / "fedcba9876543210-1-1.part", "x");
  fs::create_directories(dir / "covers");
  fs::create_directories(dir / "aaaaaaaaaaaaaaaa-folder");
  write_file(dir / "1111111111111111-1-1.mp3", "x");
  write_file(dir / "1111111111111111-2-1.mp3", "x");
  fs::path later;  // of two names with one key, the one listed later wins
  // The standard promises no listing order, so the test walks the folder itself to learn which
  // name comes last. It relies on the index meeting the same order in an unchanged folder.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().native().starts_with("1111")) later = entry.path();

  // This first call reads the folder, and the age checked below counts from here.
  EXPECT_EQ(index.entries(dir), (std::map<std::string, fs::path>{{"0123456789abcdef", dir / "0123456789abcdef"},
                                                                  {"1111111111111111", later}}));

  write_file(dir / "2222222222222222-1-1.bin", "x");
  now += std::chrono::seconds(3);
  EXPECT_FALSE(index.entries(dir).contains("2222222222222222"));  // 3.000 s: still fresh
  now -= std::chrono::seconds(10);
  EXPECT_FALSE(index.entries(dir).contains("2222222222222222"));  // a clock run backwards
  // The steps add up to 3 - 10 + 13.001 = 6.001 seconds after the first listing, so the list is
  // now too old and is read again.
  now += std::chrono::seconds(13) + std::chrono::milliseconds(1);
  EXPECT_TRUE(index.entries(dir).contains("2222222222222222"));

  write_file(dir / "3333333333333333-1-1.bin", "x");
  // The list was rebuilt a moment ago and the clock has not moved since, so the new file is not
  // seen. Whoever adds a copy must call invalidate() for find() to see it at once.
  EXPECT_EQ(index.find(dir, "3333333333333333"), std::nullopt);
  index.invalidate();
  EXPECT_EQ(index.find(dir, "3333333333333333"), dir / "3333333333333333-1-1.bin");
}

TEST(SongCachePrune, DeletesTheOldestCopiesPassingOverTheKeptOne) {
  const auto t0 = fs::file_time_type::clock::now() - std::chrono::hours(3);
  struct Case {
    const char* keep;
    std::vector<std::string> left;
  };
  // The three copies make 600 MiB against a limit of 256. With C kept or nothing kept, A goes (400
  // left), then B (200 left), and pruning stops. With A kept, B goes (400 left) and then C (200
  // left), although C is the newest. Were the 900 MiB download counted, deleting every copy could
  // not reach the limit.
  const Case cases[] = {{"C.mp3", {"C.mp3", "C.part", "covers"}},
                        {"A.mp3", {"A.mp3", "C.part", "covers"}},
                        {nullptr, {"C.mp3", "C.part", "covers"}}};
  for (const auto& c : cases) {
    test_support::TempFolder folder;
    const auto& dir = folder.path();
    sparse_file(dir / "A.mp3", 200 * kMiB, t0);
    sparse_file(dir / "B.mp3", 200 * kMiB, t0 + std::chrono::minutes(1));
    sparse_file(dir / "C.mp3", 200 * kMiB, t0 + std::chrono::minutes(2));
    sparse_file(dir / "C.part", 900 * kMiB, t0);  // downloads are never counted or deleted
    fs::create_directories(dir / "covers");
    prune_folder(dir, 256 * kMiB, c.keep ? std::optional(dir / c.keep) : std::nullopt);
    EXPECT_EQ(names_in(dir), c.left) << (c.keep ? c.keep : "nothing kept");
  }

  // Equal times: the copy listed first goes first.
  test_support::TempFolder folder;
  // Two copies make 400 MiB, so exactly one has to go to get under 256, and only the listing order
  // can choose it.
  for (const char* name : {"x.mp3", "y.mp3"}) sparse_file(folder.path() / name, 200 * kMiB, t0);
  // This must be read before pruning, which changes what the folder lists.
  const std::string first = fs::directory_iterator(folder.path())->path().filename();
  prune_folder(folder.path(), 256 * kMiB, std::nullopt);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{first == "x.mp3" ? "y.mp3" : "x.mp3"});
}

// A client joined to a scripted loopback server named "Den".
class SongFetch : public ::testing::Test {
 protected:
  // Each call replaces the client, so a reference returned by an earlier call must not be used
  // afterwards. The limit is passed in the Cfg just as given, even 0, unlike a limit set through
  // set_cache_limit().
  NetClient& joined(uint16_t port, uint64_t cache_mb = 1024) {
    NetOptions options = testing::quick_options();
    options.download_poll = std::chrono::milliseconds(5);
    // The timeouts are copied here, so a test that wants others must change file_http_ before it
    // calls joined().
    options.file_http = file_http_;
    Cfg cfg{.mode = "server", .parent = Parent{"127.0.0.1", port, "Den", "tok"}, .cache_mb = cache_mb, .my_id = "id"};
    client_ = std::make_unique<NetClient>(folder_.path(), std::move(cfg), std::vector<QueuedPlay>{}, options);
    // Tests write into this folder or list it before any download has happened, and both need it
    // to exist.
    fs::create_directories(cache());
    return *client_;
  }
  fs::path cache() const { return cache_folder(folder_.path()); }
  // Doubled braces are fmt's way to write one brace, so 42 and 7 give {"mtime":42,"size":7}.
  static std::string stat_answer(uint64_t mtime, uint64_t size) {
    return http_answer("HTTP/1.0 200 OK", fmt::format(R"({{"mtime":{},"size":{}}})", mtime, size));
  }
  // The announced length is separate from the body so that the two can disagree: "abc" with 10
  // promises ten bytes and sends three. With nullopt the header is left out altogether.
  static std::string file_answer(const std::string& body, std::optional<size_t> length) {
    return http_answer("HTTP/1.0 200 OK", body,
                       length ? fmt::format("Content-Length: {}\r\n", *length) : std::string());
  }

  // Members are destroyed in reverse order, so the client is gone before the folder it works in.
  test_support::TempFolder folder_;
  HttpTimeouts file_http_ = testing::quick_options().file_http;
  std::unique_ptr<NetClient> client_;
};

TEST_F(SongFetch, DownloadsOnceAndReplacesTheCopyWhenTheServerFileChanges) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  const std::string key = cache_key("C:\\Music\\a b.MP3");
  // Replies are used up in the order of the requests: stat, file, and then the stat of the second
  // fetch, which reports the same version.
  server.reply(stat_answer(42, 7));
  server.reply(file_answer("seven!!", 7));
  server.reply(stat_answer(42, 7));
  const auto first = client.fetch_server_file("C:\\Music\\a b.MP3");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, cache() / (key + "-42-7.mp3"));
  EXPECT_EQ(read_file(*first), "seven!!");
  // Request 0 was the stat. In the query the colon, backslash and space are percent-encoded, the
  // space as %20 and not as a plus. The path keeps its "MP3", while the copy's name has it in
  // lower case.
  EXPECT_EQ(server.requests()[1], "GET /child/file?t=tok&p=C%3A%5CMusic%5Ca%20b.MP3 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(client.find_cached("C:\\Music\\a b.MP3"), *first);

  // The copy with the exact name is touched and used: no file request.
  fs::last_write_time(*first, fs::file_time_type::clock::now() - std::chrono::hours(5));
  EXPECT_EQ(client.fetch_server_file("C:\\Music\\a b.MP3"), *first);
  // Pruning deletes by write time, so a copy that is used must be given a new one. Otherwise a
  // song played often but downloaded long ago would be the first to go.
  EXPECT_GT(fs::last_write_time(*first), fs::file_time_type::clock::now() - std::chrono::minutes(1));
  EXPECT_EQ(count_of(server.requests(), "GET /child/file"), 1u);

  // A new version replaces the old copy; downloads of the same key stay.
  write_file(cache() / (key + "-1-1.part"), "left over");
  server.reply(stat_answer(43, 3));
  server.reply(file_answer("new", std::nullopt));  // no length: the stat's size is checked
  const auto second = client.fetch_server_file("C:\\Music\\a b.MP3");
  ASSERT_TRUE(second) << second.error();
  // The "-42-7" copy is gone, so the key leads to one copy only. The ".part" file shares the key
  // and still stays, since it may belong to a download under way.
  EXPECT_EQ(names_in(cache()), (std::vector<std::string>{key + "-1-1.part", key + "-43-3.mp3"}));
  EXPECT_EQ(client.find_cached("C:\\Music\\a b.MP3"), *second);
  // The first path has been fetched and has a cached copy; the second was never asked for.
  EXPECT_TRUE(client.is_server_song("C:\\Music\\a b.MP3"));
  EXPECT_FALSE(client.is_server_song("C:\\Music\\other.mp3"));
}

TEST_F(SongFetch, AFailedStatFallsBackToTheIndexedCopyOrFails) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  const fs::path old_copy = cache() / (cache_key("a.flac") + "-1-1.flac");
  write_file(old_copy, "x");
  fs::last_write_time(old_copy, fs::file_time_type::clock::now() - std::chrono::hours(5));
  server.reply(http_answer("HTTP/1.0 500 Broken", ""));
  // Without a stat the server's version is unknown, so the copy is found by its key alone,
  // whatever mtime and size its name carries. It is touched like any other copy in use.
  EXPECT_EQ(client.fetch_server_file("a.flac"), old_copy);
  EXPECT_GT(fs::last_write_time(old_copy), fs::file_time_type::clock::now() - std::chrono::minutes(1));

  // Unreachable without a copy: the stat's sentence, no file request.
  const uint16_t gone = [] { FakeHttpServer closed; return closed.port(); }();
  // The port belonged to a server destroyed at the end of the lambda, so a connection there finds
  // nobody listening unless another program takes the port in between.
  auto& offline = joined(gone);
  const auto answer = offline.fetch_server_file("b.flac");
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("is VELMO ORBA open on Den?"), std::string::npos) << answer.error();
  EXPECT_FALSE(offline.state().online());

  // Online, a stat that is not JSON: downloaded under 0 and 0.
  auto& online = joined(server.port());
  // The answer is a 200 but gives no stat, and the fetch goes on instead of failing. The size of 0
  // used in its place does not make the three-byte song an error.
  server.reply(http_answer("HTTP/1.0 200 OK", "<html>"));
  server.reply(file_answer("abc", 3));
  EXPECT_EQ(online.fetch_server_file("c.wav"), cache() / (cache_key("c.wav") + "-0-0.wav"));
}

TEST_F(SongFetch, FailedDownloadsStoreNothing) {
  struct Case {
    const char* name;
    std::string file_reply;
    uint64_t cache_mb;
    std::string error;
    bool online;
  };
  // Where a Content-Length is sent, it decides what counts as complete (3 of 10); without one the
  // stat's size does (3 of 9). With a limit of 0 MB even three bytes are too many. A refusal marks
  // the client offline, while a download that fails after a 200 leaves it online.
  const Case cases[] = {
      {"refused", http_answer("HTTP/1.0 503 Busy", ""), 1024, "Den answered 503", false},
      {"short body", file_answer("abc", 10), 1024, "the download ended after 3 of 10 bytes", true},
      {"short of the stat", file_answer("abc", std::nullopt), 1024, "the download ended after 3 of 9 bytes", true},
      {"over the cap", file_answer("abc", 3), 0, "the song is larger than the cache limit of 0 MB", true},
  };
  for (const auto& c : cases) {
    FakeHttpServer server;
    auto& client = joined(server.port(), c.cache_mb);
    server.reply(stat_answer(5, 9));
    server.reply(c.file_reply);
    EXPECT_EQ(client.fetch_server_file("x.mp3"), std::unexpected(c.error)) << c.name;
    EXPECT_EQ(client.state().online(), c.online) << c.name;
    // An empty folder means that no ".part" file is left behind either.
    EXPECT_TRUE(names_in(cache()).empty()) << c.name;
  }
}

TEST_F(SongFetch, TwoCallsForOneSongMakeOneDownload) {
  FakeHttpServer server;
  // One answer serves as stat and as song, whichever request comes next.
  const std::string body = R"({"mtime":1,"size":0})";
  // The body has to pass in both roles: read as a stat it gives mtime 1 and size 0, read as a song
  // it is 20 bytes long. The true makes the server repeat the answer, so the order of the two
  // callers' requests does not matter.
  server.reply(FakeHttpServer::Reply{file_answer(body, body.size()), true});
  auto& client = joined(server.port());
  // The async policy forces a thread of its own. The default policy may put the call off until
  // get(), and then the two fetches would simply run one after the other.
  auto a = std::async(std::launch::async, [&] { return client.fetch_server_file("same.ogg"); });
  auto b = std::async(std::launch::async, [&] { return client.fetch_server_file("same.ogg"); });
  const auto first = a.get();
  const auto second = b.get();
  ASSERT_TRUE(first && second);
  // Depending on timing, the second call meets the first one's download or its finished copy. Both
  // must end in the same path and a single file request.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(read_file(*first), body);
  EXPECT_EQ(count_of(server.requests(), "GET /child/file"), 1u);
}

// The page's request went away: the download ends there and leaves nothing,
// whether the server has gone silent (only the call-off can end the wait
// here) or answers every read at once.
TEST_F(SongFetch, ADownloadNobodyWantsAnyMoreEndsAndLeavesNothing) {
  // With ten minutes allowed for a read, a timeout cannot be what ends the silent download. This
  // has to be set before joined() copies it.
  file_http_ = {.connect = std::chrono::seconds(1), .read = std::chrono::minutes(10)};
  const std::string song(4096, 's');
  // This server sends 4 of the 4096 bytes it announced and then keeps the connection open.
  const FakeHttpServer::Reply stalled{file_answer("part", song.size()), false, true};
  const FakeHttpServer::Reply streaming{file_answer(song, song.size()), true, false};
  for (const auto& reply : {stalled, streaming}) {
    FakeHttpServer server;
    auto& client = joined(server.port());
    server.reply(stat_answer(5, song.size()));
    server.reply(reply);
    // The call-off turns true only once the file request has reached the server, so the fetch is
    // ended during the download and not during the stat.
    const auto asked = [&] { return count_of(server.requests(), "GET /child/file") > 0; };
    EXPECT_EQ(client.fetch_server_file("gone.mp3", asked), std::unexpected(std::string(kAbandoned)));
    EXPECT_TRUE(names_in(cache()).empty());
    if (reply.hold_open) continue;  // the silent server serves no one else
    // Nothing is left held: the song downloads when it is wanted again.
    server.reply(stat_answer(5, 4));
    server.reply(file_answer("song", 4));
    EXPECT_TRUE(client.fetch_server_file("gone.mp3"));
  }
}

TEST_F(SongFetch, ASongNamedLikeADownloadIsCachedWholeAndPruned) {
  FakeHttpServer server;
  auto& client = joined(server.port(), 256);
  server.reply(stat_answer(5, 4));
  server.reply(file_answer("song", 4));
  const auto copy = client.fetch_server_file("D:\\x.part");
  ASSERT_TRUE(copy) << copy.error();
  // Stored as ".part", the finished copy would be taken for a download, so the index would not
  // find it and pruning would never delete it.
  EXPECT_EQ(copy->extension(), ".bin");
  EXPECT_EQ(client.find_cached("D:\\x.part"), *copy);
  // Older than the 300 MiB that follows it: the first to go.
  fs::last_write_time(*copy, fs::file_time_type::clock::now() - std::chrono::hours(2));
  sparse_file(cache() / "big.mp3", 300 * kMiB, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Setting the limit prunes within the call, even though the value is the one already in force.
  client.set_cache_limit(256);
  EXPECT_FALSE(fs::exists(*copy));
}

TEST_F(SongFetch, TheLimitIsBoundedSavedAndPrunedTo) {
  auto& client = joined(9);
  sparse_file(cache() / "old.mp3", 300 * kMiB, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The 0 is raised to 256, and the 300 MiB file is over that as well, so it is deleted before the
  // call returns.
  client.set_cache_limit(0);
  EXPECT_EQ(client.state().cfg_snapshot().cache_mb, 256u);
  EXPECT_NE(read_file(folder_.path() / "net.json").find("\"cache_mb\": 256"), std::string::npos);
  EXPECT_TRUE(names_in(cache()).empty());
  client.set_cache_limit(1000000);
  // The upper bound is 524288 MB, which is 512 * 1024 and so 512 GiB.
  EXPECT_EQ(client.state().cfg_snapshot().cache_mb, 524288u);
}

}  // namespace
}  // namespace velmo::netlib
