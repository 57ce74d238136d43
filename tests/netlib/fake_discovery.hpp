/*
 * A single thread serves the responder: it polls the request socket together with a stop event,
 * records each datagram, sends the scripted answers back to its sender and then raises the request
 * count. Tests read the records from their own thread, under the mutex, while the count is atomic.
 * Because the count rises last, a test that waits with eventually() for a number of requests finds
 * their payloads stored and their answers sent. The destructor signals the event and joins the
 * thread before the sockets close.
 */
#pragma once
// Loopback stand-ins for the network the client talks to: a discovery
// responder on 127.0.0.1 that answers each request from other loopback
// addresses (each datagram from a socket bound to its address), and a wait
// for a condition that other threads make true.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "util/unique_fd.hpp"

namespace velmo::netlib::testing {

// The zeroed address leaves the port at 0, so the system picks a free one and tests running side
// by side do not collide. A failed bind throws, and the descriptor is closed on the way out.
inline UniqueFd udp_socket_on(const std::string& address) {
  UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
    throw std::runtime_error("cannot bind a datagram socket on " + address);
  return fd;
}

// Tests the condition before the clock, so it runs at least once and one that already holds
// succeeds at once. Other threads change what it reads, so it must use atomics or locks.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class DiscoveryResponder {
 public:
  struct Answer {
    std::string from;  // a loopback address
    std::string payload;
  };

  explicit DiscoveryResponder(std::initializer_list<Answer> answers = {})
      : answers_(answers), requests_fd_(udp_socket_on("127.0.0.1")), stop_(::eventfd(0, EFD_CLOEXEC)) {
    // Answers from the same address share one socket, and so one source port.
    for (const auto& a : answers_)
      if (!senders_.contains(a.from)) senders_.emplace(a.from, udp_socket_on(a.from));
    sockaddr_in at{};
    socklen_t length = sizeof at;
    ::getsockname(requests_fd_.get(), reinterpret_cast<sockaddr*>(&at), &length);
    // Binding asked for port 0, so the real one is read back here. It is set before the thread
    // starts and never changes, which is why port() takes no lock.
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~DiscoveryResponder() {
    const uint64_t one = 1;
    (void)!::write(stop_.get(), &one, sizeof one);
    // The thread uses the sockets and the records, so it must end before the members go;
    // destroying a joinable std::thread would also end the program.
    thread_.join();
  }

  uint16_t port() const { return port_; }
  int requests() const { return requests_; }
  // Each discovery sends from a socket of its own: one sender port each.
  size_t searches() const {
    std::lock_guard lock(mutex_);
    return sender_ports_.size();
  }
  std::vector<std::string> payloads() const {
    std::lock_guard lock(mutex_);
    return payloads_;
  }

 private:
  void serve() {
    for (;;) {
      pollfd fds[2] = {{requests_fd_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
      // An interrupted poll is simply repeated.
      if (::poll(fds, 2, -1) < 0) continue;
      // Stopping comes before any request still queued, which then goes unanswered.
      if (fds[1].revents & POLLIN) return;
      char buffer[512];
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      const ssize_t n = ::recvfrom(requests_fd_.get(), buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&sender), &length);
      if (n < 0) continue;
      {
        std::lock_guard lock(mutex_);
        payloads_.emplace_back(buffer, static_cast<size_t>(n));
        sender_ports_.insert(ntohs(sender.sin_port));
      }
      // Sent in list order and outside the lock, so readers of the records do not wait for the
      // sends.
      for (const auto& a : answers_)
        ::sendto(senders_.at(a.from).get(), a.payload.data(), a.payload.size(), 0,
                 reinterpret_cast<sockaddr*>(&sender), length);
      ++requests_;
    }
  }

  std::vector<Answer> answers_;
  std::map<std::string, UniqueFd> senders_;
  UniqueFd requests_fd_;
  UniqueFd stop_;
  uint16_t port_ = 0;
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> payloads_;
  std::set<uint16_t> sender_ports_;
  std::thread thread_;
};

}  // namespace velmo::netlib::testing
