#include "ownlib/worker_pool.hpp"

#include <system_error>

namespace velmo::ownlib {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::drain(size_t count, const std::function<void(size_t)>& body) {
  for (size_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) body(i);
}

// Every worker takes part in every round, so `run` can wait for all of them
// and no worker ever sees a round whose caller has already returned.
void WorkerPool::work() {
  uint64_t seen = 0;
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    const size_t count = count_;
    const auto* body = body_;
    lock.unlock();
    drain(count, *body);
    lock.lock();
    if (++finished_ == threads_.size()) finished_all_.notify_all();
  }
}

void WorkerPool::run(size_t count, const std::function<void(size_t)>& body) {
  {
    const std::lock_guard lock(mutex_);
    count_ = count;
    body_ = &body;
    next_ = 0;
    finished_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  drain(count, body);
  std::unique_lock lock(mutex_);
  finished_all_.wait(lock, [&] { return finished_ == threads_.size(); });
}

}  // namespace velmo::ownlib
