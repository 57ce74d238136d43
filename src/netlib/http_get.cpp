/*
 * Makes blocking HTTP/1.0 GET requests in which every wait on the network has a deadline.
 * http_get_raw connects, sends the request, reads the head line by line and returns a BodyReader
 * that owns the connection and stands at the first byte of the body; http_get_text then reads that
 * body whole. Head and body pass through the same buffer, so body bytes that arrive with the head
 * are not lost. Connection turns asynchronous socket operations into calls that end on completion,
 * time-out or a stop request.
 */
#include "netlib/http_get.hpp"

#include <fmt/format.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <algorithm>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstring>

#include "util/os_error.hpp"
#include "util/utf8.hpp"

namespace velmo::netlib {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr size_t kBufferSize = 256 * 1024;

std::string error_text(const boost::system::error_code& ec) {
  // Codes in these two categories are errno values, which os_error_text takes; other categories,
  // such as asio's own, bring their own message.
  if (ec.category() == boost::system::system_category() || ec.category() == boost::system::generic_category())
    return os_error_text(ec.value());
  return ec.message();
}

// "ip:port" read as a numeric socket address: IPv4, or IPv6 in brackets.
std::optional<tcp::endpoint> numeric_endpoint(std::string_view ip, uint16_t port) {
  std::string_view host = ip;
  const bool bracketed = host.starts_with('[') && host.ends_with(']') && host.size() > 2;
  if (bracketed) host = host.substr(1, host.size() - 2);
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(std::string(host), ec);
  // Brackets and address family must agree: "[::1]" passes, while "::1" and a bracketed IPv4
  // address are refused. Host names fail too, since nothing is looked up here.
  if (ec || address.is_v6() != bracketed) return std::nullopt;
  return tcp::endpoint(address, port);
}

}  // namespace

// One TCP connection whose every wait has a deadline: each operation runs
// on the connection's own I/O context for at most its time-out.
class Connection {
 public:
  Connection() : socket_(io_) {}

  // "connection timed out" when the time-out passes first.
  Status connect(const tcp::endpoint& endpoint, std::chrono::milliseconds timeout) {
    auto outcome = run([&](auto done) { socket_.async_connect(endpoint, done); }, timeout);
    if (outcome.stopped) return fail(std::string(kAbandoned));
    if (outcome.timed_out) return fail("connection timed out");
    if (outcome.ec) return fail(error_text(outcome.ec));
    return {};
  }

  Status write(std::string_view bytes, std::chrono::milliseconds timeout) {
    auto outcome = run([&](auto done) { asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()), done); },
                       timeout);
    if (outcome.stopped) return fail(std::string(kAbandoned));
    if (outcome.timed_out) return fail(os_error_text(ETIMEDOUT));
    if (outcome.ec) return fail(error_text(outcome.ec));
    return {};
  }

  // 0 at the end of the stream.
  Result<size_t> read_some(std::span<char> into, std::chrono::milliseconds timeout) {
    auto outcome = run([&](auto done) { socket_.async_read_some(asio::buffer(into.data(), into.size()), done); },
                       timeout);
    if (outcome.stopped) return fail(std::string(kAbandoned));
    if (outcome.timed_out) return fail(os_error_text(ETIMEDOUT));
    if (outcome.ec == asio::error::eof) return 0;
    if (outcome.ec) return fail(error_text(outcome.ec));
    return outcome.bytes;
  }

  // How long the next read may wait, `received` bytes into the answer;
  // zero once the answer's overall deadline has passed.
  std::chrono::milliseconds next_read_timeout(uint64_t received) const {
    using namespace std::chrono;
    // Without a grace period there is no overall deadline, and each read gets the full read
    // time-out.
    if (pace.grace <= milliseconds::zero()) return read_timeout;
    // The answer may take the grace period or the time its bytes need at the minimum rate,
    // whichever is longer. With a grace of 10 s and 1000 bytes per second, 5000 bytes still allow
    // 10 s from `started`, and 30000 bytes allow 30 s. A peer that trickles bytes thus runs out of
    // time even if no single read does.
    milliseconds allowed = pace.grace;
    if (pace.min_bytes_per_second > 0)
      allowed = std::max(allowed, milliseconds(received * 1000 / pace.min_bytes_per_second));
    const auto left = duration_cast<milliseconds>(started + allowed - steady_clock::now());
    return std::clamp(left, milliseconds::zero(), read_timeout);
  }

  std::chrono::milliseconds read_timeout{20000};
  Pace pace;
  StopCheck stop;
  // Set when the object is made, so connecting and sending the request also use up the overall
  // time.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

 private:
  struct Outcome {
    boost::system::error_code ec;
    size_t bytes = 0;
    bool timed_out = false;
    bool stopped = false;  // `stop` said so before the operation ended
  };

  // Starts one asynchronous operation and drives io_ until its handler runs, the time is up or
  // `stop` answers true. In the last two cases the socket is closed, so the connection cannot be
  // used again.
  template <class Start>
  Outcome run(Start start, std::chrono::milliseconds timeout) {
    Outcome outcome;
    bool finished = false;
    auto done = [&](const boost::system::error_code& ec, auto... rest) {
      finished = true;
      outcome.ec = ec;
      // A connect reports only an error code, while reads and writes add a byte count.
      if constexpr (sizeof...(rest) == 1) outcome.bytes = (static_cast<size_t>(rest), ...);
    };
    // An io_context that has run out of work stays stopped, and without a restart the next run_for
    // would return at once.
    io_.restart();
    start(done);
    // In short steps when someone may call the request off meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Rounded up, so that a remainder below one millisecond still gets a wait.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      io_.run_for(stop ? std::min(left, kStopCheckEvery) : left);
      // A remainder that fitted into this step means the deadline has passed, and without a stop
      // check the single step covered the whole time. `stop` is not asked after the last step, so
      // that case counts as a time-out.
      if (finished || left <= kStopCheckEvery || !stop) break;
      if (stop()) {
        outcome.stopped = true;
        break;
      }
    }
    if (!finished) {
      // Let the cancelled operation finish before its buffers go.
      outcome.timed_out = !outcome.stopped;
      boost::system::error_code ignored;
      socket_.close(ignored);
      io_.restart();
      // Runs the aborted handler, which refers to locals of this call. It also writes outcome.ec,
      // so callers must test `stopped` and `timed_out` before the error code.
      io_.run();
    }
    return outcome;
  }

  // Declared before socket_, which is built on it and must be destroyed first.
  asio::io_context io_;
  tcp::socket socket_;
};

BodyReader::BodyReader(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), buffer_(std::make_unique<char[]>(kBufferSize)) {}
BodyReader::BodyReader(BodyReader&&) noexcept = default;
BodyReader& BodyReader::operator=(BodyReader&&) noexcept = default;
BodyReader::~BodyReader() = default;

Status BodyReader::fill() {
  // Starts the buffer afresh, so a caller must have taken every buffered byte before. Success with
  // end_ still 0 tells the callers that the stream has ended.
  begin_ = end_ = 0;
  if (at_end_) return {};
  const auto timeout = connection_->next_read_timeout(received_);
  if (timeout <= std::chrono::milliseconds::zero()) return fail(os_error_text(ETIMEDOUT));
  auto got = connection_->read_some({buffer_.get(), kBufferSize}, timeout);
  if (!got) return std::unexpected(got.error());
  end_ = *got;
  received_ += end_;
  at_end_ = end_ == 0;
  return {};
}

Result<size_t> BodyReader::read(std::span<char> into) {
  if (begin_ == end_)
    if (auto filled = fill(); !filled) return std::unexpected(filled.error());
  // Hands out only what is buffered, so a read may return fewer bytes than asked for; for a
  // non-empty `into`, 0 means the end.
  const size_t n = std::min(into.size(), end_ - begin_);
  std::memcpy(into.data(), buffer_.get() + begin_, n);
  begin_ += n;
  return n;
}

Result<std::string> BodyReader::read_line(size_t limit) {
  std::string line;
  for (;;) {
    if (begin_ == end_) {
      if (auto filled = fill(); !filled) return std::unexpected(filled.error());
      // A last line without a line feed is returned as it is, and at the very end the line is
      // empty.
      if (end_ == 0) return line;  // the end of the stream
    }
    const char* from = buffer_.get() + begin_;
    const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
    const size_t take = feed ? static_cast<size_t>(feed - from) + 1 : end_ - begin_;
    // Tested before appending, so the line never grows past the limit; one of exactly `limit`
    // bytes, line feed included, passes.
    if (line.size() + take > limit) return fail(header_too_large());
    line.append(from, take);
    begin_ += take;
    if (feed) return line;
  }
}

Result<std::string> BodyReader::read_all(size_t limit) {
  // Begins with the bytes left in the buffer by earlier reads, such as the start of a body that
  // came with the head.
  std::string all(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_;
  for (;;) {
    // Tested before each refill, so the text can pass the limit by up to one buffer before it is
    // refused.
    if (all.size() > limit) return fail(fmt::format("the answer's body is over {} MiB", limit >> 20));
    auto filled = fill();
    if (!filled) return std::unexpected(filled.error());
    if (end_ == 0) return all;
    all.append(buffer_.get(), end_);
    begin_ = end_;
  }
}

Result<RawAnswer> http_get_raw(std::string_view ip, uint16_t port, std::string_view path_and_query,
                               const HttpTimeouts& timeouts, StopCheck stop) {
  const auto endpoint = numeric_endpoint(ip, port);
  if (!endpoint) return fail("bad address");
  auto connection = std::make_unique<Connection>();
  // Set before connecting, so that the connect can be called off as well.
  connection->stop = std::move(stop);
  if (auto connected = connection->connect(*endpoint, timeouts.connect); !connected)
    return fail(fmt::format("can't reach {} ({})", ip, connected.error()));
  // These limits must be in place before the BodyReader takes the connection, which is out of
  // reach here afterwards.
  connection->read_timeout = timeouts.read;
  connection->pace = timeouts.whole;
  // Version 1.0 keeps the answer simple: no chunked coding, and the body may end with the
  // connection. The path goes in unchanged, so the caller must have encoded it.
  const std::string request = fmt::format("GET {} HTTP/1.0\r\nHost: {}\r\n\r\n", path_and_query, ip);
  if (auto written = connection->write(request, timeouts.read); !written) return std::unexpected(written.error());

  RawAnswer answer{.body = BodyReader(std::move(connection))};
  HttpHeadReader head;
  for (;;) {
    auto line = answer.body.read_line(head.room());
    if (!line) return std::unexpected(line.error());
    auto ended = head.take_line(*line);
    if (!ended) return std::unexpected(ended.error());
    if (*ended) break;
  }
  answer.status = head.head().status;
  answer.content_length = head.head().content_length;
  return answer;
}

Result<TextAnswer> http_get_text(std::string_view ip, uint16_t port, std::string_view path_and_query,
                                 const HttpTimeouts& timeouts, size_t body_limit) {
  auto raw = http_get_raw(ip, port, path_and_query, timeouts);
  if (!raw) return std::unexpected(raw.error());
  auto body = raw->body.read_all(body_limit);
  if (!body) return std::unexpected(body.error());
  if (!is_valid_utf8(*body)) return fail(std::string(kNotUtf8));
  // The status is passed on unjudged: a 404 with a readable body is a success here, and the caller
  // must look at it.
  return TextAnswer{raw->status, std::move(*body)};
}

std::string url_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    // Works byte by byte, so a UTF-8 "é" becomes "%C3%A9" and a space "%20". A "/" is encoded too,
    // so this suits a single path segment or query value, not a whole path.
    if (plain) out += c;
    else out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace velmo::netlib
