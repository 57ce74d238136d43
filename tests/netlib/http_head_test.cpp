#include "netlib/http_head.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo::netlib {
namespace {

std::string outcome(std::string_view bytes) {
  const auto head = read_http_head(bytes);
  if (!head) return head.error();
  std::string text = std::to_string(head->head.status) + " body@" + std::to_string(head->body_offset);
  if (head->head.content_length) text += " length " + std::to_string(*head->head.content_length);
  return text;
}

TEST(HttpHead, ReadsTheHeaderTheSocketLoopReads) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nX: y\r\n\r\nhello", "200 body@44 length 5"},
      {"HTTP/1.0 200 OK\r\ncontent-LENGTH:  3 \r\n\r\nabc", "200 body@40 length 3"},
      // The first Content-Length that reads counts; one that does not is none.
      {"HTTP/1.0 200 OK\r\nContent-Length: 3x\r\nContent-Length: 4\r\n\r\n", "200 body@58 length 4"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 12345678901234567890\r\n\r\n", "200 body@57"},
      // A blank line of white space ends the header too; so does the end.
      {"HTTP/1.0 404 x\n \t\nbody", "404 body@18"},
      {"HTTP/1.0 204 No", "204 body@15"},
      {"", "0 body@0"},
      {"HTTP/1.0 200 \xFF\r\n\r\n", "stream did not contain valid UTF-8"},
      {"HTTP/1.0 200 OK\r\nX: \xC3\r\n\r\n", "stream did not contain valid UTF-8"},
      {"HTTP/1.0 200 OK\r\n" + std::string(kHeaderLimit, 'x'), "the answer's header is over 64 KiB"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(outcome(bytes), expected) << bytes.substr(0, 60);
}

// The limit counts the status and header lines together, the blank line that
// ends them included.
TEST(HttpHead, TheLimitCoversEveryHeaderLine) {
  const std::string status = "HTTP/1.0 200 OK\r\n";
  const std::string line = "X: " + std::string(kHeaderLimit - status.size() - 7, 'y') + "\r\n";
  EXPECT_EQ(outcome(status + line + "\r\n"), "200 body@" + std::to_string(kHeaderLimit));
  EXPECT_EQ(outcome(status + "X" + line + "\r\n"), "the answer's header is over 64 KiB");
}

}  // namespace
}  // namespace velmo::netlib
