#pragma once
// The status line and header block of a music server's answer, read line by
// line from whatever feeds them (the socket loop, or bytes already in hand):
// the status from the status line, the header lines read only to find their
// end and a Content-Length noted. Malformed status lines read as status 0.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace velmo::netlib {

// Peers are not trusted with our memory: the status and header lines
// together have this limit.
inline constexpr size_t kHeaderLimit = 64 * 1024;

// The failure of a header line or body that is not valid UTF-8.
inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

struct HttpHead {
  uint16_t status = 0;
  std::optional<uint64_t> content_length;  // when the header gave one that reads
};

class HttpHeadReader {
 public:
  // How many bytes the next line may have: what the header limit leaves.
  size_t room() const { return room_; }

  // Takes the next line, with its line feed (without one at the end of the
  // stream; "" is the end). True once the header has ended. Fails with
  // "stream did not contain valid UTF-8" or the header limit.
  Result<bool> take_line(std::string_view line);

  const HttpHead& head() const { return head_; }

 private:
  HttpHead head_;
  size_t room_ = kHeaderLimit;
  bool status_read_ = false;
};

// The failure of a header line longer than what is left of the limit.
std::string header_too_large();

struct HttpHeadInBytes {
  HttpHead head;
  size_t body_offset = 0;  // where the body begins
};

// The header at the start of `bytes`, all of the answer that will come: the
// same lines the socket loop reads, cut at line feeds.
Result<HttpHeadInBytes> read_http_head(std::string_view bytes);

// The status of a status line: its second word (words split at Unicode
// white space), digits with at most one leading "+", 0 to 65535; else 0.
uint16_t status_of(std::string_view status_line);

}  // namespace velmo::netlib
