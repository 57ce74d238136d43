#pragma once
// A few threads that share the calls of one loop with the calling thread, so
// the slow part of a scan (opening files and reading their tags) runs on
// several cores while the writes stay on the scan thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmo::ownlib {

class WorkerPool {
 public:
  // Threads that the system refuses to start are simply fewer; with none the
  // calling thread does all the work.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls `body(i)` for every i below `count`, each exactly once, on the
  // workers and the calling thread; returns when every call has returned.
  // `body` must not throw.
  void run(size_t count, const std::function<void(size_t)>& body);

 private:
  void work();
  void drain(size_t count, const std::function<void(size_t)>& body);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_all_;
  uint64_t generation_ = 0;
  bool stopping_ = false;
  size_t count_ = 0;
  const std::function<void(size_t)>* body_ = nullptr;
  size_t finished_ = 0;
  std::atomic<size_t> next_{0};
  std::vector<std::thread> threads_;
};

}  // namespace velmo::ownlib
