#pragma once
// A scripted peer on a loopback address at a port the system chooses: it
// reads each request up to its empty line, records it, and answers with the
// exact bytes of the next scripted reply (the last one repeats) of the
// request's path when that path has a script of its own, else of the
// common script, optionally
// a byte at a time, then closes the connection or holds it open until the
// server goes. One connection at a time, on a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "util/unique_fd.hpp"

namespace velmo::test_support {

// A loopback listening socket; throws when none can be made.
inline UniqueFd listen_on(const std::string& address, int backlog = 16) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd.get(), backlog) != 0)
    throw std::runtime_error("cannot listen on " + address);
  return fd;
}

inline uint16_t port_of(int fd) {
  sockaddr_in at{};
  socklen_t length = sizeof at;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
  return ntohs(at.sin_port);
}

// "HTTP/1.0 {status line}\r\n" with headers, then the body.
inline std::string http_answer(const std::string& status_line, const std::string& body,
                               const std::string& headers = "") {
  return status_line + "\r\n" + headers + "\r\n" + body;
}

class FakeHttpServer {
 public:
  struct Reply {
    std::string bytes;
    bool byte_at_a_time = false;  // a trickle: one write per byte
    bool hold_open = false;       // a stall: the connection stays open, silent
  };

  explicit FakeHttpServer(std::string address = "127.0.0.1")
      : address_(std::move(address)), listener_(listen_on(address_)), stop_(::eventfd(0, EFD_CLOEXEC)) {
    port_ = port_of(listener_.get());
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeHttpServer() {
    const uint64_t one = 1;
    (void)!::write(stop_.get(), &one, sizeof one);
    thread_.join();
  }
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  const std::string& address() const { return address_; }
  uint16_t port() const { return port_; }

  // Appends to the script.
  void reply(Reply r) {
    std::lock_guard lock(mutex_);
    common_.script.push_back(std::move(r));
  }
  void reply(std::string bytes) { reply(Reply{std::move(bytes)}); }

  // Appends to the script of one request path ("/child/play", no query).
  void reply_to(const std::string& path, Reply r) {
    std::lock_guard lock(mutex_);
    routes_[path].script.push_back(std::move(r));
  }
  void reply_to(const std::string& path, std::string bytes) { reply_to(path, Reply{std::move(bytes)}); }

  // Runs on the server's thread for each request, before it is answered.
  void on_request(std::function<void(const std::string& request)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Waits for `fd` to have input; false when the server is stopping.
  bool wait_for(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {}
    return !(fds[1].revents & POLLIN);
  }

  void serve() {
    while (wait_for(listener_.get())) {
      UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos && wait_for(connection.get())) {
        const ssize_t n = ::read(connection.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      Reply r;
      std::function<void(const std::string&)> hook;
      {
        std::lock_guard lock(mutex_);
        hook = hook_;
        requests_.push_back(request);
        const auto route = routes_.find(path_of(request));
        r = route != routes_.end() ? route->second.next() : common_.next();
      }
      if (hook) hook(request);
      if (r.byte_at_a_time)
        for (const char c : r.bytes) (void)!::send(connection.get(), &c, 1, MSG_NOSIGNAL);
      else
        (void)!::send(connection.get(), r.bytes.data(), r.bytes.size(), MSG_NOSIGNAL);
      if (r.hold_open) {
        ::shutdown(connection.get(), SHUT_RD);
        wait_for(stop_.get());
        return;
      }
    }
  }

  struct Script {
    std::deque<Reply> script;
    Reply last;
    Reply next() {
      if (!script.empty()) {
        last = std::move(script.front());
        script.pop_front();
      }
      return last;
    }
  };

  // "GET /child/play?t=x HTTP/1.0" gives "/child/play".
  static std::string path_of(const std::string& request) {
    const size_t start = request.find(' ') + 1;
    const size_t end = request.find_first_of("? ", start);
    return start == 0 || end == std::string::npos ? "" : request.substr(start, end - start);
  }

  std::string address_;
  UniqueFd listener_;
  UniqueFd stop_;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  Script common_;
  std::map<std::string, Script> routes_;
  std::function<void(const std::string&)> hook_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A listener whose queue of waiting connections is full and never drained:
// a further connection attempt gets no answer, so only its time-out ends it.
class FullBacklogListener {
 public:
  FullBacklogListener() : listener_(listen_on("127.0.0.1", 0)), port_(port_of(listener_.get())) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port_);
    ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    // With a backlog of 0 the kernel queues one connection; this one is
    // through when connect returns, and later ones are not answered.
    ::connect(filler_.get(), reinterpret_cast<sockaddr*>(&at), sizeof at);
  }
  uint16_t port() const { return port_; }

 private:
  UniqueFd listener_;
  uint16_t port_;
  UniqueFd filler_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
};

}  // namespace velmo::test_support
