/*
 * Turns text into timestamped lines and appends them to the current UTC day's file. A caller
 * either writes on its own thread through `write_diag_line` or hands the line to `log_line_async`,
 * whose queue is emptied by one background thread that ends in the same `write_diag_line`. The
 * folder and the file each have their own mutex, and `log_dir` answers a copy, so the folder's
 * lock is already released when the disk is touched.
 */
#include "diag/diag_log.hpp"

#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "util/utf8.hpp"

namespace velmo::diag {

namespace {

constexpr size_t kMaxChars = 2000;

std::mutex g_dir_mutex;
std::optional<std::filesystem::path> g_log_dir;
std::mutex g_write_mutex;

Clock::time_point not_before_1970(Clock::time_point t) { return t < Clock::time_point{} ? Clock::time_point{} : t; }

// Calendar arithmetic by hand: fmt's time-point formatting uses local time.
struct UtcParts {
  std::chrono::year_month_day date;
  std::chrono::hh_mm_ss<std::chrono::milliseconds> time;
};

// Splits one instant into its UTC day and the time within it: 90,123,004 ms after the epoch floors
// to 1970-01-02 and leaves 3,723,004 ms, which is 01:02:03.004.
UtcParts utc_parts(Clock::time_point t) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(not_before_1970(t));
  const auto day = std::chrono::floor<std::chrono::days>(ms);
  return {std::chrono::year_month_day(day), std::chrono::hh_mm_ss(ms - day)};
}

// One writer thread for the `diag_log` command, so a flood of lines never
// starts a thread per line.
std::atomic<unsigned> g_writer_threads{0};

class AsyncWriter {
 public:
  void push(std::string line) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    // The thread starts with the first line and waits on the mutex until this push returns.
    // `started_` is set only after the thread exists, so a failed start is tried again by the next
    // push.
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
      ++g_writer_threads;
      // A page's last lines before it quits are the ones that say why.
      std::atexit([] { flush_log_lines(); });
    }
    wake_.notify_one();
  }

  void drain(std::chrono::milliseconds cap) {
    // An empty queue is not enough: the line being written has already left it, and `writing_`
    // stands for that one.
    std::unique_lock lock(mutex_);
    drained_.wait_for(lock, cap, [this] { return queue_.empty() && !writing_; });
  }

 private:
  void run() {
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::string line = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      // The file is written without the lock, so a slow disk delays this thread and not the
      // callers of `push`.
      lock.unlock();
      write_diag_line(line);
      lock.lock();
      writing_ = false;
      if (queue_.empty()) drained_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  bool started_ = false;
  bool writing_ = false;
};

// Never destroyed: its thread outlives every static destructor.
AsyncWriter& async_writer() {
  static auto* writer = new AsyncWriter;
  return *writer;
}

}  // namespace

void set_log_dir(std::optional<std::filesystem::path> dir) {
  std::lock_guard lock(g_dir_mutex);
  g_log_dir = std::move(dir);
}

std::optional<std::filesystem::path> log_dir() {
  std::lock_guard lock(g_dir_mutex);
  return g_log_dir;
}

std::string format_log_line(std::string_view text, Clock::time_point now) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r') clean.push_back(c);
  // The cut comes before line feeds are widened, so the written text can be longer than the limit:
  // 2000 line feeds become 6000 characters.
  clean.resize(first_chars(clean, kMaxChars).size());
  std::string body;
  body.reserve(clean.size());
  for (char c : clean) {
    if (c == '\n') body += " | ";
    else body.push_back(c);
  }
  const auto t = utc_parts(now).time;
  return fmt::format("{:02}:{:02}:{:02}.{:03} {}\n", t.hours().count(), t.minutes().count(), t.seconds().count(),
                     t.subseconds().count(), body);
}

std::string log_file_name(Clock::time_point now) {
  const auto d = utc_parts(now).date;
  return fmt::format("log-{:04}-{:02}-{:02}.txt", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

// The same `now` gives both the time in the line and the day in the file name, so a line written
// around midnight lands in the file of its own day. The folder is not created here; without it the
// open fails and the line is lost.
void append_log_line(const std::filesystem::path& dir, std::string_view text, Clock::time_point now) {
  const std::string line = format_log_line(text, now);
  const auto file = dir / log_file_name(now);
  std::lock_guard lock(g_write_mutex);
  if (FILE* f = std::fopen(file.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void write_diag_line(std::string_view text) {
  if (auto dir = log_dir()) append_log_line(*dir, text, Clock::now());
}

unsigned log_writer_threads() { return g_writer_threads; }

void log_line_async(std::string text) { async_writer().push(std::move(text)); }

// The count is checked first so that a run that never logged asynchronously does not create the
// writer just to wait on it.
void flush_log_lines() {
  // Bounded, so a log on a stalled disk cannot hold the program's end.
  if (g_writer_threads > 0) async_writer().drain(std::chrono::seconds(2));
}

}  // namespace velmo::diag
