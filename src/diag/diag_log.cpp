#include "diag/diag_log.hpp"

#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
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
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
      ++g_writer_threads;
    }
    wake_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::string line = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      write_diag_line(line);
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool started_ = false;
};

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

void log_line_async(std::string text) {
  // Never destroyed: its thread outlives every static destructor.
  static auto* writer = new AsyncWriter;
  writer->push(std::move(text));
}

}  // namespace velmo::diag
