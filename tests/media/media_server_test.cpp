/*
 * Runs the real media server on loopback and talks to it over plain sockets. The fixture creates a
 * temporary directory with a 1000-byte song and starts a server with the asset route; the tests
 * build request text, send it through `Client` and examine the parsed `Answer`. Later tests
 * restart the server with small caps or short time-outs, or add routes that block, to see how
 * connections compete. The server runs inside the test process, so routes can share locals with
 * the test, and its memory use can be measured from here.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "media/asset_route.hpp"
#include "media/media_server.hpp"

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using velmo::media::MediaServer;
using velmo::media::MediaServerOptions;
using namespace std::chrono_literals;

namespace {

struct Answer {
  unsigned status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  // A missing header reads as an empty string, which lets a table expect "" for it. The name must
  // be spelled as the server sent it, since the map compares letter case.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A plain HTTP client on one loopback connection.
class Client {
 public:
  explicit Client(std::uint16_t port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  }

  void send_raw(const std::string& text) { asio::write(socket_, asio::buffer(text)); }

  // Set `head` when the request was a HEAD. Its answer announces a length but carries no body, and
  // without the skip the read would wait for bytes that never come.
  Answer receive(bool head = false) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 << 20);
    parser.skip(head);
    // The read may take more than one answer's bytes from the socket; `buffer_` keeps the surplus
    // for the next call on this connection.
    http::read(socket_, buffer_, parser);
    Answer a;
    a.status = parser.get().result_int();
    for (const auto& f : parser.get()) a.headers[std::string(f.name_string())] = std::string(f.value());
    a.body = parser.get().body();
    return a;
  }

  // Reads the status line and headers only, leaving the body unread.
  Answer receive_header() {
    http::response_parser<http::string_body> parser;
    // The parser refuses an announced length above its limit while still reading the header, and
    // the 2 GiB file would exceed the default.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    http::read_header(socket_, buffer_, parser);
    Answer a;
    a.status = parser.get().result_int();
    for (const auto& f : parser.get()) a.headers[std::string(f.name_string())] = std::string(f.value());
    return a;
  }

  // Reads exactly `n` bytes from the socket and returns the count. Body bytes that
  // `receive_header` already took into `buffer_` are not included, so this suits checks that data
  // keeps flowing, not checks of content.
  size_t read_some(size_t n) {
    std::string sink(n, '\0');
    return asio::read(socket_, asio::buffer(sink));
  }

  // True when the server closed the connection.
  bool closed() {
    char c;
    boost::system::error_code ec;
    // Blocks until a byte or an end arrives, so call it only where the server is expected to
    // close. A byte of data makes the answer false.
    socket_.read_some(asio::buffer(&c, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }

  // Like closed(), but gives up after `limit`.
  bool closed_within(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Rounded up so that a remainder of less than a millisecond does not become 0 and end the
      // wait early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{socket_.native_handle(), POLLIN, 0};
      const int ready = ::poll(&p, 1, int(left.count()));
      if (ready == 0) return false;
      // An interrupted poll goes round again with the remaining time worked out afresh.
      if (ready < 0) continue;
      char sink[256];
      // Data still arriving is thrown away and the wait goes on; 0 means an orderly close and a
      // negative result a reset.
      if (::recv(p.fd, sink, sizeof sink, 0) <= 0 && errno != EINTR) return true;
    }
  }

  // Sends one more header byte every `pace` until the server closes the
  // connection or `limit` passes; true when it closed.
  bool trickle_until_closed(std::chrono::milliseconds pace, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      boost::system::error_code ec;
      asio::write(socket_, asio::buffer("x", 1), ec);
      // The wait for a close is also the pause between two bytes. A failed write counts as closed
      // too.
      if (ec || closed_within(pace)) return true;
    }
    return false;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// Leaves only letters, digits and `-_.~` as they are, so slashes are encoded as well: `/a b`
// becomes `%2Fa%20b`.
std::string percent_encode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because `isalnum` must not get a negative value and the shift has to yield an index
  // from 0 to 15. The byte 0xC3 gives `%C3`.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Gives each test a fresh directory, song and server. `start_server` may be called again inside a
// test to replace the server with one that has other options.
class MediaServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files.
    dir_ = fs::temp_directory_path() / ("velmo-media-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The letters repeat every 26 bytes, so a byte's offset tells its value: offset 9 is `j`, and
    // offsets 0 to 2 are `abc`.
    for (int i = 0; i < 1000; ++i) content_.push_back(char('a' + i % 26));
    // The space, `#` and `ü` make the path fail unless it is encoded and decoded properly.
    song_ = dir_ / "my song #1 ü.mp3";
    // The temporary stream closes at the end of the statement, so the content is on file before a
    // request can ask for it.
    std::ofstream(song_, std::ios::binary) << content_;
    start_server({.allowed_origin = "vel://localhost"});
  }
  void start_server(MediaServerOptions options) {
    // Stops the old server before the new one starts. Port and token change with it, so targets
    // must be built after this call.
    server_.reset();
    auto started = MediaServer::start(std::move(options));
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    server_->add_route(std::string(velmo::media::kAssetRoute), velmo::media::serve_asset);
  }
  void TearDown() override {
    // The server goes first, so that it is not serving files while they are removed.
    server_.reset();
    fs::remove_all(dir_);
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(server_->port()); }
  // The token is whatever follows the last slash of the base address.
  std::string token() const { return server_->base().substr(server_->base().rfind('/') + 1); }
  std::string asset_target(const fs::path& p) const {
    return "/" + token() + "/asset/" + percent_encode(p.string());
  }
  // Headers in `extra` must each end with their own line break; the blank line is added here.
  std::string request(const std::string& method, const std::string& target, const std::string& extra = "") const {
    return method + " " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n" + extra + "\r\n";
  }
  // Uses a new connection for one request and closes it on return. Tests of kept connections need
  // a `Client` of their own.
  Answer exchange(const std::string& text, bool head = false) {
    Client c(server_->port());
    c.send_raw(text);
    return c.receive(head);
  }

  fs::path dir_;
  fs::path song_;
  std::string content_;
  std::unique_ptr<MediaServer> server_;
};

TEST_F(MediaServerTest, BaseIsLoopbackWithARandomTokenPerRun) {
  EXPECT_TRUE(server_->base().starts_with("http://" + host() + "/"));
  EXPECT_EQ(token().size(), 32u);
  // A second server runs beside the fixture's one, so the two tokens can be compared directly.
  auto other = MediaServer::start({.allowed_origin = "vel://localhost"});
  ASSERT_TRUE(other);
  EXPECT_NE((*other)->base().substr((*other)->base().rfind('/')), "/" + token());
}

TEST_F(MediaServerTest, ServesAWholeFileWithItsTypeAndOurOriginOnly) {
  const Answer a = exchange(request("GET", asset_target(song_), "Origin: vel://localhost\r\n"));
  EXPECT_EQ(a.status, 200u);
  EXPECT_EQ(a.body, content_);
  EXPECT_EQ(a.header("Content-Length"), "1000");
  EXPECT_EQ(a.header("Content-Type"), "audio/mpeg");
  EXPECT_EQ(a.header("Accept-Ranges"), "bytes");
  EXPECT_EQ(a.header("Access-Control-Allow-Origin"), "vel://localhost");
  // Without this header a page's script from another origin could not read `Content-Range`.
  EXPECT_NE(a.header("Access-Control-Expose-Headers").find("Content-Range"), std::string::npos);
  EXPECT_EQ(a.header("Cache-Control"), "no-store");
}

// A range that can be served gives 206, and one starting at or past the end gives 416 with only
// the size. Several ranges or a malformed header give the whole file with 200. `bytes=-10` means
// the last ten bytes, hence the start 1000 - 10 = 990.
TEST_F(MediaServerTest, AnswersRanges) {
  struct Case {
    const char* range;
    unsigned status;
    const char* content_range;
    size_t first, length;
  };
  const Case cases[] = {
      {"bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
      {"bytes=900-", 206, "bytes 900-999/1000", 900, 100},
      {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=0-", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=1000-", 416, "bytes */1000", 0, 0},
      {"bytes=0-1,5-9", 200, "", 0, 1000},
      {"bytes=x", 200, "", 0, 1000},
  };
  for (const Case& c : cases) {
    const Answer a = exchange(request("GET", asset_target(song_), std::string("Range: ") + c.range + "\r\n"));
    EXPECT_EQ(a.status, c.status) << c.range;
    EXPECT_EQ(a.header("Content-Range"), c.content_range) << c.range;
    EXPECT_EQ(a.body, content_.substr(c.first, c.length)) << c.range;
    EXPECT_EQ(a.header("Content-Length"), std::to_string(c.length)) << c.range;
  }
}

// Range handling is the same as for GET: the header announces 10 bytes, though none are sent.
TEST_F(MediaServerTest, HeadGivesTheHeadersWithoutTheBody) {
  Client c(server_->port());
  c.send_raw(request("HEAD", asset_target(song_), "Range: bytes=10-19\r\n"));
  const Answer a = c.receive(true);
  EXPECT_EQ(a.status, 206u);
  EXPECT_EQ(a.header("Content-Length"), "10");
  EXPECT_EQ(a.header("Content-Range"), "bytes 10-19/1000");
  // The connection carries the next request right after the head: no body was sent.
  c.send_raw(request("GET", asset_target(song_), "Range: bytes=0-2\r\n"));
  EXPECT_EQ(c.receive().body, "abc");
}

// A bad token and an unknown route both give 404, so the status does not tell them apart. Host
// errors give 403, other methods 405, and requests that cannot be accepted as sent 400 or 431.
TEST_F(MediaServerTest, RefusesWhatIsNotOursToServe) {
  const std::string good = asset_target(song_);
  struct Case {
    std::string label;
    std::string text;
    unsigned status;
  };
  const Case cases[] = {
      {"wrong token", request("GET", "/" + std::string(32, '0') + "/asset/" + percent_encode(song_.string())), 404},
      {"no token", request("GET", "/asset/" + percent_encode(song_.string())), 404},
      {"token alone", request("GET", "/" + token()), 404},
      {"unknown route", request("GET", "/" + token() + "/nothing"), 404},
      {"Host localhost", "GET " + good + " HTTP/1.1\r\nHost: localhost:" + std::to_string(server_->port()) + "\r\n\r\n",
       403},
      {"Host other port", "GET " + good + " HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 403},
      {"no Host", "GET " + good + " HTTP/1.0\r\n\r\n", 403},
      {"POST", request("POST", good, "Content-Length: 2\r\n") + "hi", 405},
      {"PUT", request("PUT", good), 405},
      {"OPTIONS", request("OPTIONS", good), 405},
      {"GET with a body", request("GET", good, "Content-Length: 2\r\n") + "hi", 400},
      {"huge header", request("GET", good, "X-Pad: " + std::string(20000, 'x') + "\r\n"), 431},
      {"not HTTP", "HELLO\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    const Answer a = exchange(c.text);
    EXPECT_EQ(a.status, c.status) << c.label;
    // Refusals carry no explanation in the body.
    EXPECT_TRUE(a.body.empty()) << c.label;
  }
  EXPECT_EQ(exchange(request("PATCH", good)).header("Allow"), "GET, HEAD");
}

// Hidden files are served like others, while directories, pipes and missing files give 404. Paths
// that are relative, badly encoded or contain a zero byte give 400.
TEST_F(MediaServerTest, AssetRouteServesAnyRegularFileByItsAbsolutePath) {
  const fs::path hidden = dir_ / ".hidden.flac";
  std::ofstream(hidden, std::ios::binary) << "fLaC";
  const fs::path fifo = dir_ / "pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The slash after `asset` is a separator. An absolute path adds its own, so the unencoded form
  // has two slashes in a row.
  const std::string t = "/" + token() + "/asset/";
  struct Case {
    std::string target;
    unsigned status;
  };
  const Case cases[] = {
      {asset_target(hidden), 200},
      {t + hidden.string(), 200},  // slashes left unencoded
      {asset_target(dir_ / "missing.mp3"), 404},
      {asset_target(dir_), 404},
      {asset_target(fifo), 404},  // answered at once: opening a pipe must not wait for a writer
      {t + percent_encode("relative/song.mp3"), 400},
      {t + "%2Ftmp%2Fx%zz.mp3", 400},
      {t + "%2Ftmp%2Fx%2", 400},
      {t + "%2Ftmp%00.mp3", 400},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange(request("GET", c.target)).status, c.status) << c.target;
  EXPECT_EQ(exchange(request("GET", asset_target(hidden))).header("Content-Type"), "audio/flac");
}

TEST_F(MediaServerTest, KeepsTheConnectionForTheNextRequestUnlessAskedToClose) {
  Client c(server_->port());
  c.send_raw(request("GET", asset_target(song_), "Range: bytes=0-0\r\n"));
  EXPECT_EQ(c.receive().body, "a");
  // A 404 must not cost the connection; the next request uses it again.
  c.send_raw(request("GET", asset_target(dir_ / "missing"), ""));
  EXPECT_EQ(c.receive().status, 404u);
  c.send_raw(request("GET", asset_target(song_), "Range: bytes=1-1\r\nConnection: close\r\n"));
  EXPECT_EQ(c.receive().body, "b");
  EXPECT_TRUE(c.closed());
}

TEST_F(MediaServerTest, RoutesAddedLaterGetTheRestAndQueryAsSent) {
  // The route keeps a reference to this local until `TearDown` stops the server, so no request may
  // follow once the test body ends. Reading it after `exchange` is in order, since the route has
  // run before its answer arrives.
  std::string seen;
  server_->add_route("s", [&](const velmo::media::MediaRequest& r) {
    seen = std::string(r.rest) + "|" + std::string(r.query);
    return velmo::media::MediaBody{503, "text/plain", "no music server"};
  });
  const Answer a = exchange(request("GET", "/" + token() + "/s?p=%2Fa%2Bb.mp3&x=1"));
  EXPECT_EQ(a.status, 503u);
  EXPECT_EQ(a.body, "no music server");
  // The route was called without anything after its name, so the rest is empty, and the query
  // keeps its percent signs.
  EXPECT_EQ(seen, "|p=%2Fa%2Bb.mp3&x=1");
  exchange(request("GET", "/" + token() + "/s/more"));
  EXPECT_EQ(seen, "/more|");
}

// A 2 GiB file that holds almost nothing on disk: a seek near its end reads
// only what was asked, and a whole answer is streamed, not held in memory.
TEST_F(MediaServerTest, SeeksInAHugeFileWithoutReadingItAll) {
  const fs::path big = dir_ / "big.wav";
  // 2147483648 is one more than a signed 32-bit number can hold, so offsets kept in too small a
  // type would show here.
  const std::uint64_t size = 2ull << 30;
  {
    velmo::UniqueFd fd(::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ASSERT_TRUE(fd);
    // Extending the file this way leaves a hole that reads as zeros and takes almost no disk
    // space.
    ASSERT_EQ(::ftruncate(fd.get(), off_t(size)), 0);
    ASSERT_EQ(::pwrite(fd.get(), "THE-END!", 8, off_t(size - 8)), 8);
  }
  const Answer head = exchange(request("HEAD", asset_target(big)), true);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(size));

  const Answer tail = exchange(request("GET", asset_target(big), "Range: bytes=-8\r\n"));
  EXPECT_EQ(tail.status, 206u);
  EXPECT_EQ(tail.body, "THE-END!");
  EXPECT_EQ(tail.header("Content-Range"), "bytes 2147483640-2147483647/2147483648");
  const Answer middle = exchange(request("GET", asset_target(big), "Range: bytes=2147483644-2147483645\r\n"));
  // The file's last eight bytes start at 2147483640, so 2147483644 and 2147483645 are offsets 4
  // and 5 of `THE-END!`.
  EXPECT_EQ(middle.body, "EN");

  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  {
    Client c(server_->port());
    c.send_raw(request("GET", asset_target(big)));
    EXPECT_EQ(c.receive_header().header("Content-Length"), std::to_string(size));
    // Takes 1 MiB and then drops the connection in the middle of the answer; the request below
    // shows that the server carries on.
    EXPECT_EQ(c.read_some(1 << 20), size_t(1 << 20));
  }
  EXPECT_EQ(exchange(request("GET", asset_target(song_), "Range: bytes=2-3\r\n")).body, "cd");
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  // Linux reports the peak in kB, so the bound is 256 MiB, an eighth of the file. Holding the
  // whole answer in memory would exceed it.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB of peak memory grew while serving";
}

// Connections that trickle a header never completing it must not keep the
// page's requests out. The header time-out is long here: only making room at
// the cap can let the real requests through.
TEST_F(MediaServerTest, AFullCapOfTricklingConnectionsGivesWayToRealRequests) {
  start_server({.allowed_origin = "vel://localhost", .max_connections = 4, .header_timeout = 10min});
  const fs::path big = dir_ / "big.ogg";
  {
    velmo::UniqueFd fd(::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    // At 64 MiB the answer is far from finished while the reader pauses, so this connection stays
    // busy.
    ASSERT_EQ(::ftruncate(fd.get(), off_t(64 << 20)), 0);
  }
  // The oldest connection streams a song to a reader that has paused.
  Client playing(server_->port());
  playing.send_raw(request("GET", asset_target(big)));
  ASSERT_EQ(playing.receive_header().status, 200u);
  std::vector<std::unique_ptr<Client>> tricklers;
  // With the stream, these three fill the cap of 4, so each further connection needs one of them
  // closed.
  for (int i = 0; i < 3; ++i) {
    tricklers.push_back(std::make_unique<Client>(server_->port()));
    tricklers.back()->send_raw("GE");
  }
  // Each request closes the connection that has waited longest without a
  // complete request: a trickler, never the stream, nor the request before.
  std::vector<std::unique_ptr<Client>> page;
  for (int i = 0; i < 3; ++i) {
    page.push_back(std::make_unique<Client>(server_->port()));
    page.back()->send_raw(request("GET", asset_target(song_), "Range: bytes=" + std::to_string(i) + "-2\r\n"));
    Answer a;
    // If the server closed this connection instead, `receive` would throw; the assertion reports
    // which request it was.
    ASSERT_NO_THROW(a = page.back()->receive()) << "request " << i << " was refused";
    // The start moves with `i`, giving `abc`, `bc` and `c`, so the answers cannot be mistaken for
    // each other.
    EXPECT_EQ(a.body, content_.substr(size_t(i), size_t(3 - i)));
  }
  for (auto& t : tricklers) EXPECT_TRUE(t->closed_within(10s));
  // The first of the page's connections was not closed to make room for the later ones.
  page.front()->send_raw(request("GET", asset_target(song_), "Range: bytes=9-9\r\n"));
  EXPECT_EQ(page.front()->receive().body, "j");
  // The paused stream picks up again after three rounds of making room.
  EXPECT_EQ(playing.read_some(1 << 20), size_t(1 << 20));
}

// Each wait for a header byte being short does not stretch the header's one
// deadline, on a new connection or a kept-alive one.
TEST_F(MediaServerTest, AHeaderMustArriveInTimeEvenWhileBytesKeepComing) {
  start_server({.allowed_origin = "vel://localhost", .header_timeout = 300ms});
  Client kept(server_->port());
  kept.send_raw(request("GET", asset_target(song_), "Range: bytes=0-0\r\n"));
  EXPECT_EQ(kept.receive().body, "a");

  // One after the other, so that `kept` idles well past the header time-out.
  for (int i = 0; i < 2; ++i) {
    Client fresh(server_->port());
    fresh.send_raw("GET / HTTP/1.1\r\nX-Slow: ");
    // A byte every 20 ms is well within 300 ms, so a deadline renewed with each byte would never
    // pass. The 10 s limit only ends a failing test.
    EXPECT_TRUE(fresh.trickle_until_closed(20ms, 10s)) << "a trickled first request stays open";
  }
  // Idling is not sending a header: `kept` still serves.
  kept.send_raw(request("GET", asset_target(song_), "Range: bytes=1-1\r\n"));
  // It has been idle for the length of two time-outs by now.
  EXPECT_EQ(kept.receive().body, "b");
  // The first byte of a later header starts the same deadline on a kept connection.
  kept.send_raw("GET / HTTP/1.1\r\nX-Slow: ");
  EXPECT_TRUE(kept.trickle_until_closed(20ms, 10s)) << "a trickled later request stays open";
}

// Answers that wait on another machine take at most half the connections:
// past that they are refused at once, and a local file is answered while
// they all hang.
TEST_F(MediaServerTest, SlowAnswersHoldAtMostHalfTheConnections) {
  // With a cap of 4, two places are open to slow answers.
  start_server({.allowed_origin = "vel://localhost", .max_connections = 4});
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  server_->add_route("slow", [&](const velmo::media::MediaRequest& r) -> velmo::media::MediaReply {
    // The route must claim a place before it starts to wait, and answer at once when there is
    // none.
    if (!r.claim_slow_place()) return velmo::media::MediaBody{503};
    {
      std::lock_guard lock(mutex);
      ++waiting;
    }
    changed.notify_all();
    // Holds the connection until the test lets go. The future is shared because several calls wait
    // on it.
    released.wait();
    return velmo::media::MediaBody{200, "text/plain", "slow"};
  });
  const std::string slow = request("GET", "/" + token() + "/slow");
  std::vector<std::unique_ptr<Client>> hanging;
  for (int i = 0; i < 2; ++i) {
    hanging.push_back(std::make_unique<Client>(server_->port()));
    hanging.back()->send_raw(slow);
  }
  {
    std::unique_lock lock(mutex);
    // Checks the count under the lock, so a notification sent before this wait began is not
    // missed. Only when both routes are inside are the slow places known to be taken.
    ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return waiting == 2; }));
  }
  // The third slow request finds both places taken and is refused without waiting.
  EXPECT_EQ(exchange(slow).status, 503u);
  const Answer local = exchange(request("GET", asset_target(song_)));
  EXPECT_EQ(local.status, 200u);
  EXPECT_EQ(local.body, content_);

  release.set_value();
  for (auto& c : hanging) EXPECT_EQ(c->receive().body, "slow");
  // The future stays ready, so this call returns at once if it gets a place.
  EXPECT_EQ(exchange(slow).body, "slow");  // the places were given back
}

// A route sees the page close its connection while the answer is made, so
// work done only for that answer (a download) can end there.
TEST_F(MediaServerTest, ARouteSeesThePageLeave) {
  // A promise can be set only once, so the route may be called a single time in this test.
  std::promise<void> arrived;
  std::promise<bool> noticed;
  server_->add_route("wait", [&](const velmo::media::MediaRequest& r) -> velmo::media::MediaReply {
    const bool at_first = r.page_gone();
    arrived.set_value();
    // Ends the loop if the page's leaving is never noticed, so the test fails instead of hanging.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!r.page_gone() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    // The page must have been there at first and gone later; a route that saw it as gone from the
    // start would fail.
    noticed.set_value(!at_first && r.page_gone());
    return velmo::media::MediaBody{200};
  });
  auto page = std::make_unique<Client>(server_->port());
  page->send_raw(request("GET", "/" + token() + "/wait"));
  // Waits until the route is running, otherwise the page might leave before `at_first` was read.
  arrived.get_future().wait();
  // Destroying the client closes its socket, as a page that leaves would.
  page.reset();
  EXPECT_TRUE(noticed.get_future().get());
}

// Stopping must not depend on the clients. One has sent nothing, and the other has read a header
// but not the body of a 256 MiB file, so the server is still in the middle of sending it.
TEST_F(MediaServerTest, StopsWhileConnectionsAreOpen) {
  Client idle(server_->port());
  Client streaming(server_->port());
  const fs::path big = dir_ / "big.ogg";
  {
    velmo::UniqueFd fd(::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ASSERT_EQ(::ftruncate(fd.get(), off_t(256 << 20)), 0);
  }
  streaming.send_raw(request("GET", asset_target(big)));
  EXPECT_EQ(streaming.receive_header().status, 200u);
  server_.reset();  // returns: neither the idle reader nor the stalled writer holds it
  // The client that never sent a request sees its connection end too.
  EXPECT_TRUE(idle.closed());
}

}  // namespace
