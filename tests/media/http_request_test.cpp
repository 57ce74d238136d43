/*
 * Feeds raw request bytes to `read_request` and compares the result as one line of text. `get`
 * builds a well-formed GET, `outcome` turns the parsed route or the refusal into that line, and
 * the table pairs the two. The refusals also fix which check comes first and whether the
 * connection may be kept.
 */
#include "media/http_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo::media {
namespace {

constexpr std::string_view kHost = "127.0.0.1:8080";
// The comparison is exact: the same token ending in `F` gives 404.
constexpr std::string_view kToken = "0123456789abcdef";

// The result is either a refusal, shown as its status, or a route call with rest and query still
// undecoded. The default limit is 8192 bytes, which the 9000-byte header in the table exceeds.
std::string outcome(const std::string& bytes, size_t max_header = 8 * 1024) {
  Request request;
  const auto check = read_request(bytes, max_header, kHost, kToken, request);
  if (const auto* refusal = std::get_if<Refusal>(&check))
    return std::to_string(refusal->status) + (refusal->keep_alive ? " keep" : " close");
  const auto& call = std::get<RouteCall>(check);
  return "route " + std::string(call.route) + " rest " + std::string(call.rest) + " query " +
         std::string(call.query) + (call.keep_alive ? " keep" : " close");
}

// Each header in `more` must bring its own line end, since the blank line that closes the header
// follows directly.
std::string get(std::string_view target, std::string_view more = "") {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: " + std::string(kHost) + "\r\n" + std::string(more) +
         "\r\n";
}

TEST(MediaRequest, ReadsTheRouteOrTheRefusal) {
  const std::pair<std::string, std::string> cases[] = {
      {get("/0123456789abcdef/s?p=%2Fa.mp3"), "route s rest  query p=%2Fa.mp3 keep"},
      {get("/0123456789abcdef/asset/x/y.mp3?a?b", "Connection: close\r\n"), "route asset rest /x/y.mp3 query a?b close"},
      {"HEAD /0123456789abcdef/c HTTP/1.0\r\nHost: 127.0.0.1:8080\r\n\r\n", "route c rest  query  close"},
      // Host first, then the method, a body, the path and the token.
      {"GET /0123456789abcdef/s HTTP/1.1\r\nHost: localhost:8080\r\n\r\n", "403 close"},
      {"GET /0123456789abcdef/s HTTP/1.1\r\n\r\n", "403 close"},
      {"POST /0123456789abcdef/s HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", "405 close"},
      {get("/0123456789abcdef/s", "Content-Length: 3\r\n") + "abc", "400 close"},
      {get("*"), "400 close"},
      {get("/0123456789abcdeF/s"), "404 keep"},
      {get("/0123456789abcdef"), "404 keep"},
      // Headers that cannot be read: past the limit, malformed, cut short,
      // or nothing at all (the peer just closed).
      {get("/0123456789abcdef/s", "X: " + std::string(9000, 'x') + "\r\n"), "431 close"},
      {"GARBAGE\r\n\r\n", "400 close"},
      {get("/0123456789abcdef/s").substr(0, 20), "400 close"},
      {"", "0 close"},
  };
  // Labels a failure with the first 60 bytes, enough to recognise the request without printing the
  // oversized header.
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(outcome(bytes), expected) << bytes.substr(0, 60);
}

}  // namespace
}  // namespace velmo::media
