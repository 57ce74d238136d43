/*
 * Counts tasks under one mutex; one condition variable both cuts pauses short and wakes the closer
 * when a task ends.
 */
#include "netlib/background_work.hpp"

#include <utility>

namespace velmo::netlib {

BackgroundWork::BackgroundWork(std::function<bool(std::function<void()>)> start_thread,
                               std::function<void(std::chrono::milliseconds)> sleep)
    : start_thread_(std::move(start_thread)), sleep_(std::move(sleep)) {}

BackgroundWork::~BackgroundWork() { close_and_wait(); }

void BackgroundWork::start(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    // Counted before the thread exists, so that closing cannot see zero while a body is about to
    // start.
    ++running_;
  }
  const bool started = start_thread_([this, body = std::move(body)] {
    body();
    finished();
  });
  // No thread will run the body, so its count is given back here; otherwise closing would wait
  // forever.
  if (!started) finished();
}

void BackgroundWork::finished() {
  std::lock_guard lock(mutex_);
  --running_;
  // Notifying under the lock keeps a closing destructor from destroying changed_ during this call.
  changed_.notify_all();
}

bool BackgroundWork::pause(std::chrono::milliseconds span) {
  if (sleep_) {
    sleep_(span);
    return !closing();
  }
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, span, [this] { return closing_; });
}

bool BackgroundWork::closing() {
  std::lock_guard lock(mutex_);
  return closing_;
}

void BackgroundWork::close_and_wait() {
  std::unique_lock lock(mutex_);
  closing_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace velmo::netlib
