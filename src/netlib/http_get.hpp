#pragma once
// The transport of every request to a music server: one TCP connection per
// request, "GET {path} HTTP/1.0\r\nHost: {ip}\r\n\r\n", the status taken
// from the status line, the header lines read only to find their end (and a
// Content-Length noted), the rest of the stream the body. Our own reader:
// the protocol's rules read a malformed status line as status 0, which a
// full HTTP parser would refuse.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "netlib/http_head.hpp"
#include "util/result.hpp"

namespace velmo::netlib {

// The overall deadline of an answer, which grows with what has arrived: the
// whole answer within `grace`, or, past it, an average of at least
// `min_bytes_per_second` since the request began. A peer that trickles
// bytes gets no more time than one that sends nothing. A zero grace sets
// no deadline.
struct Pace {
  std::chrono::milliseconds grace{0};
  size_t min_bytes_per_second = 0;
};

struct HttpTimeouts {
  std::chrono::milliseconds connect{3000};
  // Bounds each single read.
  std::chrono::milliseconds read{20000};
  Pace whole;
};

// Asked at least every kStopCheckEvery while a request waits on its peer:
// true ends the request with kAbandoned (the one who wanted the answer has
// gone). Empty: the request runs to its end.
using StopCheck = std::function<bool()>;
inline constexpr std::chrono::milliseconds kStopCheckEvery{100};
inline constexpr std::string_view kAbandoned = "the request was abandoned";

// Peers are not trusted with our memory: a body read whole into text has
// these limits (the header's is kHeaderLimit). Records (join, revision,
// stat) are small; the listing and the play counts hold one entry per song.
inline constexpr size_t kSmallBodyLimit = size_t{1} << 20;
inline constexpr size_t kTextBodyLimit = size_t{256} << 20;

class Connection;

// The body of an answer: a buffered reader (256 KiB) over the open
// connection, positioned at the body's first byte. Dropping it closes the
// connection.
class BodyReader {
 public:
  explicit BodyReader(std::unique_ptr<Connection> connection);
  BodyReader(BodyReader&&) noexcept;
  BodyReader& operator=(BodyReader&&) noexcept;
  ~BodyReader();

  // Up to into.size() bytes; 0 at the end of the stream.
  Result<size_t> read(std::span<char> into);
  // The next line with its line feed (without one at the end of the stream);
  // "" at the end.
  Result<std::string> read_line(size_t limit);
  // Everything up to the end of the stream, failing past `limit` bytes.
  Result<std::string> read_all(size_t limit);

 private:
  Status fill();
  std::unique_ptr<Connection> connection_;
  uint64_t received_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;  // the peer closed: nothing more to wait for
};

struct RawAnswer {
  uint16_t status = 0;
  std::optional<uint64_t> content_length;  // when the header gave one that reads
  BodyReader body;
};

// Fails with "bad address", "can't reach {ip} ({error})", the system's text
// of a read or write error, "stream did not contain valid UTF-8" (a status
// or header line), the header limit, or kAbandoned once `stop` says so
// (also while the body is read).
Result<RawAnswer> http_get_raw(std::string_view ip, uint16_t port, std::string_view path_and_query,
                               const HttpTimeouts& timeouts, StopCheck stop = {});

struct TextAnswer {
  uint16_t status = 0;
  std::string body;
};

// The whole body as UTF-8 text, whatever the status; failing past
// `body_limit` bytes.
Result<TextAnswer> http_get_text(std::string_view ip, uint16_t port, std::string_view path_and_query,
                                 const HttpTimeouts& timeouts, size_t body_limit);

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string url_encode(std::string_view text);

}  // namespace velmo::netlib
