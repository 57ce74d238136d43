#pragma once
// The client's work off the caller's thread (play reports, prefetch): each
// task is counted while it runs, so that a closing client can tell them to
// stop and wait for the last one before its state goes away.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace velmo::netlib {

class BackgroundWork {
 public:
  // `start_thread` runs a body on a thread of its own and says whether it
  // could; `sleep`, when set, replaces the wait that closing cuts short.
  BackgroundWork(std::function<bool(std::function<void()>)> start_thread,
                 std::function<void(std::chrono::milliseconds)> sleep);
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs `body` in the background; nothing once closing has begun.
  void start(std::function<void()> body);

  // Waits `span`; false when the client is closing, at once or meanwhile.
  bool pause(std::chrono::milliseconds span);

  bool closing();

  // Asks every task to stop and waits until none runs.
  void close_and_wait();

 private:
  void finished();

  const std::function<bool(std::function<void()>)> start_thread_;
  const std::function<void(std::chrono::milliseconds)> sleep_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t running_ = 0;
  bool closing_ = false;
};

}  // namespace velmo::netlib
