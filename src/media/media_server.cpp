#include "media/media_server.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <sodium.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "media/byte_range.hpp"
#include "media/http_request.hpp"
#include "util/json.hpp"
#include "util/os_error.hpp"

namespace velmo::media {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

struct MediaServer::Impl {
  // A connection as the cap sees it. One without a complete request in hand
  // (new, or kept alive between requests) may be closed to make room for a
  // newcomer; one answering a request never is.
  struct Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)), fd(socket.native_handle()) {}
    tcp::socket socket;
    const int fd;
    bool awaiting_request = true;  // guarded by connections_mutex, like awaiting_since
    Clock::time_point awaiting_since = Clock::now();
    std::atomic<bool> evicted = false;
  };

  MediaServerOptions options;
  asio::io_context io;  // owns the sockets' services; nothing runs on it
  tcp::acceptor acceptor{io};
  std::string token;
  std::string host;  // what the Host header must say: "127.0.0.1:{port}"
  std::string base;
  std::uint16_t port = 0;
  UniqueFd stop_fd;  // readable once the server stops; every wait watches it
  std::thread accept_thread;

  std::mutex routes_mutex;
  std::map<std::string, std::shared_ptr<const MediaRoute>, std::less<>> routes;

  std::mutex connections_mutex;
  std::condition_variable connections_done;
  // One per running connection thread, evicted ones included until their
  // thread ends; the socket closes when its entry is erased, under the mutex,
  // so an eviction never shuts a descriptor that was closed and reused.
  std::list<Connection> connections;
  size_t admitted = 0;  // the connections not evicted: what the cap counts
  size_t slow_answers = 0;  // routes that claimed a slow place and still run
};

namespace {

constexpr size_t kChunk = 256 * 1024;

enum class Wait { ready, timed_out, stopped, failed };

// Waits until `fd` is ready for `events`, the server stops, or `timeout_ms`
// passes (-1: no limit).
Wait wait_ready(int fd, short events, int stop_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(fds, 2, timeout_ms);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return Wait::failed;
    if (rc == 0) return Wait::timed_out;
    if (fds[1].revents) return Wait::stopped;
    return Wait::ready;
  }
}

error_code wait_error(Wait w) {
  switch (w) {
    case Wait::timed_out: return asio::error::timed_out;
    case Wait::stopped: return asio::error::operation_aborted;
    default: return asio::error::broken_pipe;
  }
}

// A non-blocking socket seen by Beast as a blocking stream whose every wait
// has a time limit and ends when the server stops or evicts the connection.
// Blocking socket options cannot give this: Asio's blocking calls poll again
// after a receive time-out. While a request header is awaited, reads also
// share one deadline, so a peer cannot hold the connection by trickling.
class TimedStream {
 public:
  TimedStream(MediaServer::Impl::Connection& connection, const MediaServer::Impl& server)
      : connection_(connection), socket_(connection.socket), server_(server) {}

  // The header must be complete by `start` plus the header time-out.
  void header_deadline_from(Clock::time_point start) {
    deadline_ = start + server_.options.header_timeout;
    deadline_on_first_byte_ = false;
  }
  // Idle until the next request's first byte, which starts its deadline.
  void header_deadline_from_first_byte() {
    deadline_.reset();
    deadline_on_first_byte_ = true;
  }
  void no_header_deadline() {
    deadline_.reset();
    deadline_on_first_byte_ = false;
  }

  template <class Buffers>
  size_t read_some(const Buffers& buffers, error_code& ec) {
    for (;;) {
      if (connection_.evicted) {
        ec = asio::error::operation_aborted;
        return 0;
      }
      auto timeout = server_.options.idle_timeout;
      if (deadline_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
        if (left.count() <= 0) {
          ec = asio::error::timed_out;
          return 0;
        }
        timeout = std::min(timeout, left);
      }
      const size_t n = socket_.read_some(buffers, ec);
      if (ec != asio::error::would_block) {
        if (n > 0 && deadline_on_first_byte_) header_deadline_from(Clock::now());
        return n;
      }
      const Wait w = wait_ready(socket_.native_handle(), POLLIN, server_.stop_fd.get(), int(timeout.count()));
      if (w != Wait::ready) {
        ec = wait_error(w);
        return 0;
      }
    }
  }
  template <class Buffers>
  size_t write_some(const Buffers& buffers, error_code& ec) {
    for (;;) {
      const size_t n = socket_.write_some(buffers, ec);
      if (ec != asio::error::would_block) return n;
      const Wait w = wait_ready(socket_.native_handle(), POLLOUT, server_.stop_fd.get(),
                                int(server_.options.write_timeout.count()));
      if (w != Wait::ready) {
        ec = wait_error(w);
        return 0;
      }
    }
  }
  template <class Buffers>
  size_t read_some(const Buffers& buffers) {
    error_code ec;
    const size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  template <class Buffers>
  size_t write_some(const Buffers& buffers) {
    error_code ec;
    const size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  MediaServer::Impl::Connection& connection_;
  tcp::socket& socket_;
  const MediaServer::Impl& server_;
  std::optional<Clock::time_point> deadline_;
  bool deadline_on_first_byte_ = false;
};

using Head = http::response<http::empty_body>;

Head make_head(const MediaServer::Impl& server, unsigned status, unsigned version) {
  Head head;
  head.result(status);
  head.version(version);
  head.set(http::field::access_control_allow_origin, server.options.allowed_origin);
  head.set(http::field::access_control_expose_headers, "Content-Range, Content-Length, Accept-Ranges");
  // The songs and pictures are the user's own files: the web view's disk
  // cache must not copy them.
  head.set(http::field::cache_control, "no-store");
  return head;
}

bool write_head(TimedStream& stream, Head& head, std::uint64_t length, bool keep_alive) {
  head.content_length(length);
  head.keep_alive(keep_alive);
  http::response_serializer<http::empty_body> serializer(head);
  error_code ec;
  http::write(stream, serializer, ec);
  return !ec;
}

// An answer without content; the connection stays open only when asked.
bool send_status(TimedStream& stream, const MediaServer::Impl& server, unsigned status, unsigned version,
                 bool keep_alive) {
  Head head = make_head(server, status, version);
  if (status == 405) head.set(http::field::allow, "GET, HEAD");
  return write_head(stream, head, 0, keep_alive) && keep_alive;
}

// Streams `length` bytes from `offset` a chunk at a time, never the whole file.
bool send_file_bytes(TimedStream& stream, int fd, std::uint64_t offset, std::uint64_t length) {
  std::vector<char> chunk(size_t(std::min<std::uint64_t>(length, kChunk)));
  while (length > 0) {
    const size_t want = size_t(std::min<std::uint64_t>(length, chunk.size()));
    const ssize_t n = ::pread(fd, chunk.data(), want, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    // The file shrank or failed under us: the promised length cannot be kept.
    if (n <= 0) return false;
    error_code ec;
    asio::write(stream, asio::buffer(chunk.data(), size_t(n)), ec);
    if (ec) return false;
    offset += std::uint64_t(n);
    length -= std::uint64_t(n);
  }
  return true;
}

bool send_file(TimedStream& stream, const MediaServer::Impl& server, const http::request<http::empty_body>& req,
               const MediaFile& file, bool keep_alive) {
  struct stat st {};
  if (::fstat(file.fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return send_status(stream, server, 404, req.version(), keep_alive);
  const auto size = std::uint64_t(st.st_size);
  std::optional<std::string_view> range;
  if (auto it = req.find(http::field::range); it != req.end()) range = as_std(it->value());
  const ByteRange part = resolve_byte_range(range, size);

  Head head = make_head(server, 200, req.version());
  head.set(http::field::accept_ranges, "bytes");
  head.set(http::field::content_type, file.content_type);
  if (part.kind == ByteRange::Kind::unsatisfiable) {
    head.result(416);
    head.set(http::field::content_range, fmt::format("bytes */{}", size));
    return write_head(stream, head, 0, keep_alive) && keep_alive;
  }
  if (part.kind == ByteRange::Kind::partial) {
    head.result(206);
    head.set(http::field::content_range,
             fmt::format("bytes {}-{}/{}", part.first, part.first + part.length - 1, size));
  }
  if (!write_head(stream, head, part.length, keep_alive)) return false;
  if (req.method() == http::verb::head) return keep_alive;
  return send_file_bytes(stream, file.fd.get(), part.first, part.length) && keep_alive;
}

bool send_body(TimedStream& stream, const MediaServer::Impl& server, const http::request<http::empty_body>& req,
               const MediaBody& body, bool keep_alive) {
  Head head = make_head(server, body.status, req.version());
  head.set(http::field::content_type, body.content_type);
  if (!write_head(stream, head, body.body.size(), keep_alive)) return false;
  if (req.method() == http::verb::head || body.body.empty()) return keep_alive;
  error_code ec;
  asio::write(stream, asio::buffer(body.body), ec);
  return !ec && keep_alive;
}

std::shared_ptr<const MediaRoute> find_route(MediaServer::Impl& server, std::string_view name) {
  std::lock_guard lock(server.routes_mutex);
  auto it = server.routes.find(name);
  return it == server.routes.end() ? nullptr : it->second;
}

// The page closed its end (a hang-up or an error), or the server stops.
// Bytes waiting to be read are a next request, not a hang-up.
bool page_gone(const MediaServer::Impl& server, int fd) {
  pollfd fds[2] = {{fd, POLLRDHUP, 0}, {server.stop_fd.get(), POLLIN, 0}};
  while (::poll(fds, 2, 0) < 0 && errno == EINTR) {}
  return (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) || fds[1].revents;
}

// A route's claim on the half of the connections kept for slow answers,
// given back when the answer's route has returned.
class SlowPlace {
 public:
  explicit SlowPlace(MediaServer::Impl& server) : server_(server) {}
  ~SlowPlace() {
    if (!held_) return;
    std::lock_guard lock(server_.connections_mutex);
    --server_.slow_answers;
  }
  SlowPlace(const SlowPlace&) = delete;
  SlowPlace& operator=(const SlowPlace&) = delete;

  bool claim() {
    if (held_) return true;
    std::lock_guard lock(server_.connections_mutex);
    if (server_.slow_answers >= std::max<size_t>(1, server_.options.max_connections / 2)) return false;
    ++server_.slow_answers;
    held_ = true;
    return true;
  }

 private:
  MediaServer::Impl& server_;
  bool held_ = false;
};

// Answers one request whose header has been read; true when the connection
// may carry another request.
bool answer(TimedStream& stream, MediaServer::Impl& server, int fd, const http::request<http::empty_body>& req,
            bool has_body) {
  const unsigned version = req.version();
  const RequestCheck check = check_request(req, has_body, server.host, server.token);
  if (const auto* refusal = std::get_if<Refusal>(&check))
    return send_status(stream, server, refusal->status, version, refusal->keep_alive);
  const auto& [name, rest, query, keep_alive] = std::get<RouteCall>(check);
  const auto route = find_route(server, name);
  if (!route) return send_status(stream, server, 404, version, keep_alive);

  SlowPlace slow(server);
  const MediaRequest request{rest, query, [&] { return page_gone(server, fd); }, [&] { return slow.claim(); }};
  MediaReply reply;
  try {
    reply = (*route)(request);
  } catch (const std::exception&) {
    return send_status(stream, server, 500, version, false);
  }
  if (auto* file = std::get_if<MediaFile>(&reply)) return send_file(stream, server, req, *file, keep_alive);
  return send_body(stream, server, req, std::get<MediaBody>(reply), keep_alive);
}

using Connection = MediaServer::Impl::Connection;

// Takes the connection out of the eviction's reach once its request header is
// complete; false when it was evicted first.
bool begin_answer(MediaServer::Impl& server, Connection& connection) {
  std::lock_guard lock(server.connections_mutex);
  if (connection.evicted) return false;
  connection.awaiting_request = false;
  return true;
}

void await_next_request(MediaServer::Impl& server, Connection& connection) {
  std::lock_guard lock(server.connections_mutex);
  connection.awaiting_request = true;
  connection.awaiting_since = Clock::now();
}

// Called with connections_mutex held. Shutting the socket down wakes its
// thread, which sees the eviction and ends; false when every connection is
// answering a request.
bool evict_longest_waiting(MediaServer::Impl& server) {
  Connection* longest = nullptr;
  for (Connection& c : server.connections) {
    if (!c.awaiting_request || c.evicted) continue;
    if (!longest || c.awaiting_since < longest->awaiting_since) longest = &c;
  }
  if (!longest) return false;
  longest->evicted = true;
  --server.admitted;
  ::shutdown(longest->fd, SHUT_RDWR);
  return true;
}

void serve_connection(MediaServer::Impl& server, Connection& connection) {
  TimedStream stream(connection, server);
  stream.header_deadline_from(connection.awaiting_since);
  beast::flat_buffer buffer(server.options.max_header_bytes + 1024);
  error_code ec;
  for (;;) {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(std::uint32_t(server.options.max_header_bytes));
    http::read_header(stream, buffer, parser, ec);
    if (ec) {
      if (const unsigned status = header_error_status(ec)) send_status(stream, server, status, 11, false);
      return;
    }
    if (!begin_answer(server, connection)) return;
    stream.no_header_deadline();
    if (!answer(stream, server, connection.fd, parser.get(), !parser.is_done())) return;
    await_next_request(server, connection);
    // Bytes already read belong to the next request: its header has begun.
    if (buffer.size() > 0) {
      stream.header_deadline_from(Clock::now());
    } else {
      stream.header_deadline_from_first_byte();
    }
  }
}

void start_connection(MediaServer::Impl& server, int fd) {
  tcp::socket socket(server.io);
  error_code ec;
  socket.assign(tcp::v4(), fd, ec);
  if (ec) {
    ::close(fd);
    return;
  }
  socket.non_blocking(true, ec);
  socket.set_option(tcp::no_delay(true), ec);

  std::list<Connection>::iterator connection;
  {
    std::lock_guard lock(server.connections_mutex);
    if (server.admitted >= server.options.max_connections && !evict_longest_waiting(server)) return;
    connection = server.connections.emplace(server.connections.end(), std::move(socket));
    ++server.admitted;
  }
  auto done = [&server, connection] {
    std::lock_guard lock(server.connections_mutex);
    if (!connection->evicted) --server.admitted;
    server.connections.erase(connection);
    server.connections_done.notify_all();
  };
  try {
    std::thread([&server, connection, done] {
      serve_connection(server, *connection);
      done();
    }).detach();
  } catch (const std::system_error&) {
    done();
  }
}

void accept_loop(MediaServer::Impl& server) {
  const int listen_fd = server.acceptor.native_handle();
  for (;;) {
    const Wait w = wait_ready(listen_fd, POLLIN, server.stop_fd.get(), -1);
    if (w == Wait::stopped) return;
    if (w != Wait::ready) continue;
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      start_connection(server, fd);
    } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors: give the open connections a moment to finish.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

}  // namespace

Result<std::unique_ptr<MediaServer>> MediaServer::start(MediaServerOptions options) {
  if (sodium_init() < 0) return fail("The media server could not get random numbers.");
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);

  error_code ec;
  impl->acceptor.open(tcp::v4(), ec);
  if (!ec) impl->acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) impl->port = impl->acceptor.local_endpoint(ec).port();
  if (ec) return fail(fmt::format("The media server could not listen on 127.0.0.1: {}", ec.message()));

  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  char hex[2 * sizeof raw + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  impl->token = hex;
  impl->host = fmt::format("127.0.0.1:{}", impl->port);
  impl->base = fmt::format("http://{}/{}", impl->host, impl->token);

  impl->stop_fd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!impl->stop_fd) return fail("The media server could not start: " + os_error_text(errno));
  try {
    impl->accept_thread = std::thread([server = impl.get()] { accept_loop(*server); });
  } catch (const std::system_error& e) {
    return fail("The media server could not start: " + os_error_text(e.code()));
  }
  return std::unique_ptr<MediaServer>(new MediaServer(std::move(impl)));
}

MediaServer::MediaServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaServer::~MediaServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(impl_->stop_fd.get(), &one, sizeof one);
  impl_->accept_thread.join();
  std::unique_lock lock(impl_->connections_mutex);
  impl_->connections_done.wait(lock, [this] { return impl_->connections.empty(); });
}

const std::string& MediaServer::base() const { return impl_->base; }

std::uint16_t MediaServer::port() const { return impl_->port; }

void MediaServer::add_route(std::string name, MediaRoute route) {
  auto shared = std::make_shared<const MediaRoute>(std::move(route));
  std::lock_guard lock(impl_->routes_mutex);
  impl_->routes.insert_or_assign(std::move(name), std::move(shared));
}

std::string media_base_script(std::string_view base) {
  return fmt::format("Object.defineProperty(window, '__velMediaBase', {{ value: {} }});",
                     to_json_text(Json(std::string(base))));
}

}  // namespace velmo::media
