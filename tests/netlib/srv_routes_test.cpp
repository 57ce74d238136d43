// The song and cover routes: the query, the content types, local files in
// every mode, the song cache's answers, and the cover cache.
#include "netlib/srv_routes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>
#include <unistd.h>

#include "netlib/net_client.hpp"
#include "quick_options.hpp"
#include "support/fake_http_server.hpp"
#include "support/make_audio.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

namespace fs = std::filesystem;
using media::MediaBody;
using media::MediaFile;
using media::MediaRequest;
using test_support::FakeHttpServer;
using test_support::http_answer;
using test_support::read_file;
using test_support::write_file;
using namespace std::string_literals;

TEST(SrvQuery, DecodesThePathAsThePagesEncodeIt) {
  // A plus is a space and %2B a plus, with hex digits in either case. The name must be exactly
  // "p", and the first one counts. One bad escape empties the whole path; "%+A" is there because a
  // lenient number parser would accept the sign. A byte that is not UTF-8 becomes U+FFFD, the
  // three bytes EF BF BD.
  const std::pair<const char*, const char*> cases[] = {
      {"p=C%3A%5CMusic%5Ca%2Bb.mp3", "C:\\Music\\a+b.mp3"},
      {"p=My+Song.mp3", "My Song.mp3"},
      {"a=1&p=one&p=two", "one"},
      {"P=one", ""},
      {"xp=one", ""},
      {"", ""},
      {"p=a+b%2B%2b", "a b++"},
      {"p=a%4", ""},  // malformed escapes: no path the pages made
      {"p=%zz%", ""},
      {"p=%+A", ""},
      {"p=%FF", "\xEF\xBF\xBD"},
      {"p=%C3%A4", "\xC3\xA4"},
  };
  for (const auto& [query, path] : cases) EXPECT_EQ(song_path_of_query(query), path) << query;
}

TEST(SrvTypes, SongsByTheRequestedNameAndCoversByTheirBytes) {
  // The extension is matched without regard to case and after either kind of slash. ".mp3" alone
  // is a hidden name without an extension, so it gets the general type, as unknown extensions do.
  const std::pair<const char*, const char*> songs[] = {
      {"/m/song.FLAC", "audio/flac"}, {"/m/a.opus", "audio/ogg"},  {"/m/a.ogg", "audio/ogg"},
      {"/m/a.mp3", "audio/mpeg"},     {"C:\\m\\a.M4A", "audio/mp4"}, {"/m/a.aac", "audio/mp4"},
      {"/m/a.wav", "audio/wav"},      {"/m/a.webm", "application/octet-stream"},
      {"/m/song", "application/octet-stream"}, {"/m/.mp3", "application/octet-stream"},
  };
  for (const auto& [path, type] : songs) EXPECT_EQ(song_content_type(path), type) << path;

  // The length is given because the text holds NUL bytes, and a plain literal would stop at the
  // first.
  const std::string webp12("RIFF\x04\0\0\0WEBP", 12);
  // JPEG is the answer for whatever is not recognised, including no bytes at all. "GIF" is enough
  // at three bytes, but the 12-byte WebP header must be followed by at least one more byte to
  // count.
  const std::pair<std::string, const char*> covers[] = {
      {"\x89PNG\r\n", "image/png"}, {"GIF", "image/gif"},    {"GI", "image/jpeg"},
      {webp12, "image/jpeg"},       {webp12 + "V", "image/webp"}, {"", "image/jpeg"},
  };
  for (const auto& [bytes, type] : covers) EXPECT_EQ(cover_content_type(bytes), type) << bytes;
}

// Calls the routes directly, with no media server in between. A test must call client() before
// cover(), which uses client_ without checking it.
class SrvRoutes : public ::testing::Test {
 protected:
  // Without a port the client is in server mode but has no server to ask. Each call replaces the
  // client, so references from earlier calls end there.
  NetClient& client(std::optional<uint16_t> port) {
    Cfg cfg{.mode = "server", .my_id = "id"};
    if (port) cfg.parent = Parent{"127.0.0.1", *port, "Den", "tok"};
    client_ = std::make_unique<NetClient>(data_.path(), std::move(cfg), std::vector<QueuedPlay>{},
                                          testing::quick_options());
    fs::create_directories(cache_folder(data_.path()));
    return *client_;
  }
  static std::string query(const std::string& path) { return "p=" + url_encode(path); }
  MediaBody cover(const std::string& path) {
    // The query stays in a local so that it outlives the request, which may only refer to the
    // text.
    const std::string q = query(path);
    auto reply = serve_cover(*client_, MediaRequest{"", q});
    EXPECT_TRUE(std::holds_alternative<MediaBody>(reply));
    // If the route answered with a file, this throws, so the test ends here rather than reading a
    // wrong answer.
    return std::get<MediaBody>(reply);
  }
  // The name holds only the song's key, with no mtime or size, so a cover does not change its file
  // when the song gets a new version.
  fs::path cover_file(const std::string& path) const {
    return cache_folder(data_.path()) / "covers" / (cache_key(path) + ".img");
  }

  test_support::TempFolder data_;
  test_support::TempFolder music_;
  std::unique_ptr<NetClient> client_;
};

TEST_F(SrvRoutes, SongsComeFromLocalFilesElseFromTheCache) {
  FakeHttpServer server;
  auto& c = client(server.port());
  // A local file is served in every mode, even with a cached copy beside it.
  const fs::path local = music_.path() / "song.FLAC";
  write_file(local, "local bytes");
  // This copy carries the right key for the local path, so a route that looked in the cache first
  // would answer "cached".
  write_file(cache_folder(data_.path()) / (cache_key(local.string()) + "-0-0.flac"), "cached");
  const std::string q = query(local.string());
  auto reply = serve_song(c, MediaRequest{"", q});
  ASSERT_TRUE(std::holds_alternative<MediaFile>(reply));
  EXPECT_EQ(std::get<MediaFile>(reply).content_type, "audio/flac");
  char first[5] = {};
  // Songs come back as an open descriptor and not as bytes in memory. pread reads at a given
  // offset and leaves the descriptor's own position alone.
  ASSERT_EQ(::pread(std::get<MediaFile>(reply).fd.get(), first, 5, 0), 5);
  EXPECT_EQ(std::string(first, 5), "local");
  EXPECT_TRUE(server.requests().empty());

  // A server song: its cached copy, typed by the requested name.
  server.reply(http_answer("HTTP/1.0 200 OK", R"({"mtime":3,"size":4})"));
  server.reply(http_answer("HTTP/1.0 200 OK", "song", "Content-Length: 4\r\n"));
  const std::string remote = query("D:\\Music\\x.m4a");
  reply = serve_song(c, MediaRequest{"", remote});
  ASSERT_TRUE(std::holds_alternative<MediaFile>(reply));
  // The type comes from the ".m4a" in the request, since the server's answer names none.
  EXPECT_EQ(std::get<MediaFile>(reply).content_type, "audio/mp4");

  // A failed fetch: 503 with the sentence, logged under the song's path.
  server.reply(http_answer("HTTP/1.0 200 OK", "{}"));
  // The "{}" before it is a valid stat with mtime 0 and size 0, so the fetch goes on to ask for
  // the file, and this refusal is what ends it.
  server.reply(http_answer("HTTP/1.0 503 Busy", ""));
  const std::string failing = query("D:\\Music\\gone.mp3");
  reply = serve_song(c, MediaRequest{"", failing});
  ASSERT_TRUE(std::holds_alternative<MediaBody>(reply));
  const auto& body = std::get<MediaBody>(reply);
  EXPECT_EQ(std::tuple(body.status, body.content_type, body.body), std::tuple(503u, "text/plain", "Den answered 503"));
  // The failure must reach the log as well as the page, with the song's path in front of the
  // sentence.
  EXPECT_NE(read_file(data_.path() / "server-log.txt").find("D:\\Music\\gone.mp3 - Den answered 503"),
            std::string::npos);

  // A FIFO is no local song: it takes the server's way.
  const fs::path fifo = music_.path() / "pipe.mp3";
  // Opening a FIFO for reading normally blocks until someone writes to it, so a route that took it
  // for a song could hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // This destroys the client that c refers to, which is why the call below uses *client_. With no
  // server to ask, the fetch can only fail, and the 503 shows which way the request went.
  client(std::nullopt);
  const std::string fq = query(fifo.string());
  reply = serve_song(*client_, MediaRequest{"", fq});
  ASSERT_TRUE(std::holds_alternative<MediaBody>(reply));
  EXPECT_EQ(std::get<MediaBody>(reply).status, 503u);
}

// A file this process cannot open: a song without read rights, or where
// those do not bind (the super-user), a write-only kernel setting, which
// binds everyone.
std::optional<fs::path> unopenable_file(const fs::path& folder) {
  const fs::path song = folder / "locked.mp3";
  write_file(song, "local bytes");
  // Taking away all rights stops an ordinary user but not the super-user, for whom the second
  // candidate is tried.
  fs::permissions(song, fs::perms::none);
  for (const fs::path& file : {song, fs::path("/proc/sys/vm/drop_caches")}) {
    struct stat st {};
    // Only a regular file counts as a local song, so another kind would be sent to the server and
    // not test the open. A missing /proc entry is passed over here too.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The real open decides, because the mode bits alone do not tell what this process may do.
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return file;
    ::close(fd);
  }
  // Nothing is returned when each candidate was missing, not regular or could be opened, and the
  // test then skips itself.
  return std::nullopt;
}

TEST_F(SrvRoutes, ALocalSongThatCannotBeOpenedIsNotFoundAndLogged) {
  FakeHttpServer server;
  auto& c = client(server.port());
  const auto locked = unopenable_file(music_.path());
  if (!locked) GTEST_SKIP() << "every file opens for this process";
  const std::string q = query(locked->string());
  auto reply = serve_song(c, MediaRequest{"", q});
  ASSERT_TRUE(std::holds_alternative<MediaBody>(reply));
  // The file is known to be here, so failing to open it is a 404. A 503 would mean that the server
  // had been tried.
  EXPECT_EQ(std::get<MediaBody>(reply).status, 404u);
  EXPECT_TRUE(server.requests().empty()) << "a song on this computer is never asked of the server";
  // The path is taken from locked, since it may be the kernel setting and not the song in music_.
  EXPECT_NE(read_file(data_.path() / "server-log.txt").find(locked->string() + " - can't open the cached copy"),
            std::string::npos);
}

TEST_F(SrvRoutes, APathHoldingNulOrNoneIsRefusedBeforeAnyFileOrServer) {
  FakeHttpServer server;
  auto& c = client(server.port());
  const fs::path local = music_.path() / "song.mp3";
  write_file(local, "local bytes");
  // The system would read the name only up to the NUL, the song beside it.
  for (const std::string& q : {"p=" + url_encode(local.string()) + "%00.mp3", "p="s, "x=1"s})
    for (auto* route : {&serve_song, &serve_cover}) {
      // For the first query the cut-off name would be the existing song.mp3, so a missing check
      // would show up as a served file. "p=" and "x=1" both give an empty path. Songs and covers
      // must refuse alike.
      auto reply = (*route)(c, MediaRequest{"", q});
      ASSERT_TRUE(std::holds_alternative<MediaBody>(reply)) << q;
      EXPECT_EQ(std::get<MediaBody>(reply).status, 400u) << q;
    }
  EXPECT_TRUE(server.requests().empty());
}

// With the media server's room for downloads full, a local song is served
// all the same, while a server song or cover is refused before the server
// is asked.
TEST_F(SrvRoutes, OnlyTheServersWayNeedsARoomForDownloads) {
  FakeHttpServer server;
  auto& c = client(server.port());
  const fs::path local = music_.path() / "song.mp3";
  write_file(local, "local bytes");
  // Both callbacks answer false here, while the other tests leave them out. The query is passed as
  // a view, so its string must live as long as the request.
  const auto full = [](std::string_view q) { return MediaRequest{"", q, [] { return false; }, [] { return false; }}; };
  // The temporary string lasts until the end of this whole expression, which covers the call to
  // serve_song.
  EXPECT_TRUE(std::holds_alternative<MediaFile>(serve_song(c, full(query(local.string())))));
  for (auto* route : {&serve_song, &serve_cover}) {
    const std::string q = query("D:\\Music\\far.mp3");
    auto reply = (*route)(c, full(q));
    ASSERT_TRUE(std::holds_alternative<MediaBody>(reply));
    const auto& body = std::get<MediaBody>(reply);
    // A failed download is a 503 too, so the body is what tells the two apart.
    EXPECT_EQ(std::tuple(body.status, body.body), std::tuple(503u, std::string(kTooManyDownloads)));
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(SrvRoutes, LocalCoversFromTheTagsThenThePictureFiles) {
  // Without a server, each answer below can only come from the song's tags or its folder.
  client(std::nullopt);
  // A WAV whose ID3v2 tag holds a back cover, then the front cover.
  const fs::path wav = music_.path() / "tagged" / "song.wav";
  fs::create_directories(wav.parent_path());
  ASSERT_TRUE(test_support::make_audio(wav, 0.2));
  {
    // The inner block closes TagLib's file before the cover is read from it.
    TagLib::RIFF::WAV::File file(wav.c_str());
    // In ID3v2, picture type 3 is the front cover and 4 the back cover. The back cover is added
    // first, so a route that simply took the first picture would answer "back".
    for (const auto& [type, bytes] : {std::pair{4, "back"}, std::pair{3, "GIF front"}}) {
      auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
      frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(type));
      frame->setPicture(TagLib::ByteVector(bytes));
      // The tag takes ownership of the frame, so release() is needed to keep it from being deleted
      // twice.
      file.ID3v2Tag()->addFrame(frame.release());
    }
    ASSERT_TRUE(file.save());
  }
  write_file(wav.parent_path() / "cover.jpg", "never reached");
  auto answer = cover(wav.string());
  // The type is judged from the picture's bytes, which begin with "GIF"; the frame was given no
  // type of its own.
  EXPECT_EQ(std::tuple(answer.status, answer.content_type, answer.body), std::tuple(200u, "image/gif", "GIF front"));

  // Without pictures in the tags: the first picture file that reads.
  const fs::path plain = music_.path() / "plain" / "song.mp3";
  // This file has no tags to read, which must lead on to the picture files and not to an error.
  write_file(plain, "not really audio");
  write_file(plain.parent_path() / "cover.png", "\x89PNG");
  write_file(plain.parent_path() / "folder.jpg", "folder");
  ASSERT_EQ(::mkfifo((plain.parent_path() / "cover.jpg").c_str(), 0600), 0);  // passed over, never read
  answer = cover(plain.string());
  // The answer is "folder" although cover.png could be read too, so folder.jpg is tried before it.
  EXPECT_EQ(std::tuple(answer.status, answer.content_type, answer.body), std::tuple(200u, "image/jpeg", "folder"));

  // The FIFO must go first, as writing to it would block with nobody reading.
  fs::remove(plain.parent_path() / "cover.jpg");
  write_file(plain.parent_path() / "cover.jpg", "");
  answer = cover(plain.string());
  // An empty file still counts as one that reads, so it wins over the folder.jpg beside it and is
  // answered with 200 and the fallback type.
  EXPECT_EQ(std::tuple(answer.status, answer.content_type, answer.body), std::tuple(200u, "image/jpeg", ""));

  const fs::path bare = music_.path() / "bare" / "song.mp3";
  write_file(bare, "x");
  EXPECT_EQ(cover(bare.string()).status, 404u);
}

TEST_F(SrvRoutes, ServerCoversAreAskedForOnceAndRememberedWhenMissing) {
  FakeHttpServer server;
  client(server.port());
  const auto now = fs::file_time_type::clock::now();

  // An empty cover file ten minutes old: no cover, no request.
  write_file(cover_file("recent.mp3"), "");
  // An empty cover file stands for "the server has none", and its write time tells how long ago
  // that was learned.
  fs::last_write_time(cover_file("recent.mp3"), now - std::chrono::minutes(10));
  EXPECT_EQ(cover("recent.mp3").status, 404u);
  EXPECT_TRUE(server.requests().empty());

  // Two days old: asked again; the server's picture is saved and answered.
  write_file(cover_file("old.mp3"), "");
  fs::last_write_time(cover_file("old.mp3"), now - std::chrono::hours(48));
  server.reply(http_answer("HTTP/1.0 200 OK", "GIF89a"));
  // At 48 hours the miss is past the day for which it holds, so the server gets a new chance.
  auto answer = cover("old.mp3");
  EXPECT_EQ(std::tuple(answer.status, answer.content_type, answer.body), std::tuple(200u, "image/gif", "GIF89a"));
  EXPECT_EQ(server.requests().at(0), "GET /child/cover?t=tok&p=old.mp3 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(read_file(cover_file("old.mp3")), "GIF89a");
  EXPECT_EQ(cover("old.mp3").body, "GIF89a");
  // The second call was answered from the saved file, so the count is still one.
  EXPECT_EQ(server.requests().size(), 1u);

  struct Case {
    const char* name;
    std::string reply;
    unsigned status;
    std::optional<std::string> saved;
  };
  // A 404 is a definite answer and is remembered as an empty file. A 500 says nothing about the
  // cover, so nothing is saved and the next request may ask again. One byte over kCoverLimit is
  // refused and not saved either.
  const Case cases[] = {
      {"500", http_answer("HTTP/1.0 500 Broken", "x"), 404, std::nullopt},
      {"404", http_answer("HTTP/1.0 404 None", ""), 404, ""},
      {"empty 200", http_answer("HTTP/1.0 200 OK", ""), 200, ""},
      {"over the limit", http_answer("HTTP/1.0 200 OK", std::string(kCoverLimit + 1, 'x')), 404, std::nullopt},
  };
  for (const auto& c : cases) {
    server.reply(c.reply);
    // Each case has a song of its own, so nothing remembered from one case can answer the next.
    const std::string song = fmt::format("{}.mp3", c.name);
    EXPECT_EQ(cover(song).status, c.status) << c.name;
    const bool exists = fs::exists(cover_file(song));
    EXPECT_EQ(exists, c.saved.has_value()) << c.name;
    if (exists) {
      EXPECT_EQ(read_file(cover_file(song)), *c.saved) << c.name;
    }
  }
  // The remembered 404 holds for a day: no further request.
  const size_t asked = server.requests().size();
  EXPECT_EQ(cover("404.mp3").status, 404u);
  EXPECT_EQ(server.requests().size(), asked);

  // No server chosen, or none answering: 404, nothing saved.
  client(std::nullopt);
  EXPECT_EQ(cover("lost.mp3").status, 404u);
  // Not being able to ask must not be stored as a miss, or the cover would stay hidden after a
  // server is joined.
  EXPECT_FALSE(fs::exists(cover_file("lost.mp3")));
}

}  // namespace
}  // namespace velmo::netlib
