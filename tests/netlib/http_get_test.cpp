/*
 * Runs the HTTP client against a scripted server on loopback, after checking its two pure helpers,
 * the status line reader and the URL encoder. A test sets the server's reply, makes one request
 * and looks at the result, which is either an answer or a fault text. http_get_text gives the
 * whole body as checked text, while http_get_raw stops after the headers and leaves the body to a
 * reader. The later tests cover the limits on time, header size and address form, and the exact
 * fault text for each.
 */
#include "netlib/http_get.hpp"

#include <gtest/gtest.h>

#include "support/fake_http_server.hpp"

namespace velmo::netlib {
namespace {

using namespace std::chrono_literals;
using test_support::FakeHttpServer;
using test_support::http_answer;

// Short enough that a test which runs into a limit ends quickly; the peer is on loopback, so
// normal answers arrive well within it.
constexpr HttpTimeouts kQuick{.connect = 300ms, .read = 300ms};

// Zero stands for a status that could not be read. The second word must be digits with at most one
// plus sign in front and must fit 16 bits: "0200" gives 200 and 65535 is kept, while 65536 gives
// 0. Blanks before the first word do not count as a word.
TEST(StatusLine, TheSecondWordIsTheStatus) {
  const std::pair<const char*, uint16_t> cases[] = {
      {"HTTP/1.0 200 OK\r\n", 200},
      {"HTTP/1.1 404 Not Found\r\n", 404},
      {"HTTP/1.0 +200 OK\r\n", 200},
      {"HTTP/1.0\t503\r\n", 503},
      {"HTTP/1.0\xC2\xA0" "201 x\r\n", 201},  // a no-break space separates words too
      {"  HTTP/1.0   0200  \r\n", 200},
      {"HTTP/1.0\r\n", 0},                    // one word only
      {"HTTP/1.0 OK 200\r\n", 0},
      {"HTTP/1.0 65536 x\r\n", 0},
      {"HTTP/1.0 65535 x\r\n", 65535},
      {"HTTP/1.0 -200 x\r\n", 0},
      {"HTTP/1.0 ++200 x\r\n", 0},
      {"HTTP/1.0 + x\r\n", 0},
      {"", 0},
  };
  for (const auto& [line, status] : cases) EXPECT_EQ(status_of(line), status) << line;
}

// Encoding works byte by byte with upper-case hex, so a two-byte character becomes two escapes. A
// space becomes %20, and a plus sign is escaped too.
TEST(UrlEncode, KeepsOnlyTheUnreservedBytes) {
  EXPECT_EQ(url_encode("a b/c+d%"), "a%20b%2Fc%2Bd%25");
  EXPECT_EQ(url_encode("\xC3\xBC"), "%C3%BC");
  EXPECT_EQ(url_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(url_encode(""), "");
}

// The announced length is 5 but all 11 bytes arrive, because the end of the stream ends the body.
// The path goes out unchanged, so callers must encode it first.
TEST(HttpGet, SendsTheTwoLineRequestAndReadsToTheEndOfTheStream) {
  FakeHttpServer server;
  // A content length shorter than the data does not cut the body.
  server.reply(http_answer("HTTP/1.0 200 OK", "hello world", "Content-Length: 5\r\nX: y\r\n"));
  auto answer = http_get_text("127.0.0.1", server.port(), "/child/rev?t=a%20b", kQuick, kTextBodyLimit);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "hello world");
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /child/rev?t=a%20b HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"});
}

// The header name matches in any case and blanks around the number are dropped. A value such as
// "3x" counts as no length rather than 3, and the request still succeeds.
TEST(HttpGet, RawAnswerHandsBackTheContentLengthAndTheBodyReader) {
  FakeHttpServer server;
  server.reply(http_answer("HTTP/1.0 200 OK", "abc", "content-LENGTH:  3 \r\n"));
  auto raw = http_get_raw("127.0.0.1", server.port(), "/child/file", kQuick);
  ASSERT_TRUE(raw) << raw.error();
  EXPECT_EQ(raw->content_length, 3u);
  char buffer[8];
  auto n = raw->body.read(buffer);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buffer, *n), "abc");
  // A read of zero bytes marks the end of the body.
  EXPECT_EQ(raw->body.read(buffer), 0u);

  server.reply(http_answer("HTTP/1.0 200 OK", "abc", "Content-Length: 3x\r\n"));
  EXPECT_EQ(http_get_raw("127.0.0.1", server.port(), "/", kQuick)->content_length, std::nullopt);
}

// None of these is a transport failure: even a connection closed without a byte is an answer, with
// status 0 and an empty body. Callers therefore have to look at the status as well as at the
// error. A line holding only blanks ends the headers just as an empty one does.
TEST(HttpGet, OddAnswersStillGiveAStatusAndABody) {
  FakeHttpServer server;
  struct Case {
    const char* what;
    FakeHttpServer::Reply reply;
    uint16_t status;
    std::string body;
  };
  const Case cases[] = {
      {"silent close", {""}, 0, ""},
      {"status line alone, then the end", {"HTTP/1.0 204 No"}, 204, ""},
      {"header block ended by blanks", {"HTTP/1.0 200 OK\r\nA: b\r\n \t \r\nbody"}, 200, "body"},
      {"bare line feeds", {"HTTP/1.0 200 OK\nA: b\n\nbody"}, 200, "body"},
      {"trickle", {http_answer("HTTP/1.0 200 OK", "slow but steady"), true}, 200, "slow but steady"},
  };
  for (const auto& c : cases) {
    server.reply(c.reply);
    auto answer = http_get_text("127.0.0.1", server.port(), "/", kQuick, kTextBodyLimit);
    ASSERT_TRUE(answer) << c.what << ": " << answer.error();
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_EQ(answer->body, c.body) << c.what;
  }
}

// The UTF-8 check covers the status line, the headers and the body, each broken in turn here; C0
// AF is an overlong form of a slash, which UTF-8 forbids.
TEST(HttpGet, TransportFailures) {
  FakeHttpServer server;
  const auto text = [&](FakeHttpServer::Reply reply) {
    server.reply(std::move(reply));
    auto answer = http_get_text("127.0.0.1", server.port(), "/", kQuick, kTextBodyLimit);
    // A request that wrongly succeeds returns "answered", which matches no expected fault.
    return answer ? std::string("answered") : answer.error();
  };
  EXPECT_EQ(text({"HTTP/1.0 200 \xFF\r\n\r\n"}), "stream did not contain valid UTF-8");
  EXPECT_EQ(text({"HTTP/1.0 200 OK\r\nX: \xC0\xAF\r\n\r\n"}), "stream did not contain valid UTF-8");
  EXPECT_EQ(text({http_answer("HTTP/1.0 200 OK", "\xFF")}), "stream did not contain valid UTF-8");
  // A peer that stops sending fails the read that waits for it.
  EXPECT_EQ(text({"HTTP/1.0 200 OK\r\n\r\npart", false, true}), "Connection timed out (os error 110)");
}

TEST(HttpGet, AnAnswerThatStallsPastItsOverallDeadlineEndsThere) {
  FakeHttpServer server;
  // A few bytes, then silence: each read alone could wait a minute, the
  // whole answer (at an unreachable rate) only its grace.
  server.reply(FakeHttpServer::Reply{"HTTP/1.0 200 OK\r\n\r\npart", false, true});
  // At 2^30 bytes per second the size of the answer adds next to nothing to the 200 ms of grace.
  const HttpTimeouts paced{.connect = 300ms, .read = 60s, .whole = {.grace = 200ms, .min_bytes_per_second = 1 << 30}};
  const auto started = std::chrono::steady_clock::now();
  auto raw = http_get_raw("127.0.0.1", server.port(), "/child/file", paced);
  ASSERT_TRUE(raw) << raw.error();
  EXPECT_EQ(raw->body.read_all(kTextBodyLimit).error(), "Connection timed out (os error 110)");
  // Half of the 60 s one read may wait, so passing shows that the overall deadline ended it, with
  // plenty of room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

TEST(HttpGet, HeaderLinesHaveALimitInAll) {
  FakeHttpServer server;
  // Each line is 1005 bytes. With a limit of 65536, the loop stops at 65 lines, 65325 bytes, and
  // the 100 held back leave room for the status line and the closing blank line. One more line
  // makes 66330, which is over.
  const std::string line = "X: " + std::string(1000, 'a') + "\r\n";
  std::string headers;
  while (headers.size() + line.size() < kHeaderLimit - 100) headers += line;
  server.reply(http_answer("HTTP/1.0 200 OK", "fits", headers));
  auto fits = http_get_text("127.0.0.1", server.port(), "/", kQuick, kTextBodyLimit);
  ASSERT_TRUE(fits) << fits.error();
  EXPECT_EQ(fits->body, "fits");

  server.reply(http_answer("HTTP/1.0 200 OK", "", headers + line));
  EXPECT_EQ(http_get_text("127.0.0.1", server.port(), "/", kQuick, kTextBodyLimit).error(), "the answer's header is over 64 KiB");
}

// Host names, IPv6 and shortened IPv4 forms are all refused with the same text.
TEST(HttpGet, AddressesAreNumericOnly) {
  for (const char* ip : {"localhost", "::1", "1.2.3", ""})
    EXPECT_EQ(http_get_text(ip, 80, "/", kQuick, kTextBodyLimit).error(), "bad address") << ip;
}

TEST(HttpGet, ConnectFailuresNameTheAddress) {
  // The port of a server that has just been destroyed: nothing listens there any more, so
  // connecting is refused at once.
  uint16_t closed = 0;
  {
    FakeHttpServer gone;
    closed = gone.port();
  }
  EXPECT_EQ(http_get_text("127.0.0.1", closed, "/", kQuick, kTextBodyLimit).error(),
            "can't reach 127.0.0.1 (Connection refused (os error 111))");
  // Here the connect limit of 300 ms runs out instead. Its text carries no system error number,
  // unlike that of a read that times out.
  test_support::FullBacklogListener full;
  EXPECT_EQ(http_get_text("127.0.0.1", full.port(), "/", kQuick, kTextBodyLimit).error(),
            "can't reach 127.0.0.1 (connection timed out)");
}

}  // namespace
}  // namespace velmo::netlib
