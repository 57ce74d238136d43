#include "diag/diag_log.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace velmo::diag {

namespace {

constexpr size_t kMaxChars = 2000;

std::mutex g_dir_mutex;
std::optional<std::filesystem::path> g_log_dir;
std::mutex g_write_mutex;

// Length in bytes of the first `max_chars` characters of UTF-8 text.
size_t prefix_bytes(std::string_view s, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == max_chars) return i;
      ++chars;
    }
  }
  return s.size();
}

// One writer thread for the `diag_log` command, so a flood of lines never
// starts a thread per line.
class AsyncWriter {
 public:
  void push(std::string line) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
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

void set_log_dir(const std::filesystem::path& dir) {
  std::lock_guard lock(g_dir_mutex);
  if (!g_log_dir) g_log_dir = dir;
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
  clean.resize(prefix_bytes(clean, kMaxChars));
  std::string body;
  body.reserve(clean.size());
  for (char c : clean) {
    if (c == '\n') body += " | ";
    else body.push_back(c);
  }
  const auto secs = std::chrono::floor<std::chrono::seconds>(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - secs).count();
  return fmt::format("{:%H:%M:%S}.{:03} {}\n", secs, ms, body);
}

std::string log_file_name(Clock::time_point now) {
  return fmt::format("log-{:%Y-%m-%d}.txt", std::chrono::time_point_cast<std::chrono::seconds>(now));
}

void write_diag_line_at(std::string_view text, Clock::time_point now) {
  auto dir = log_dir();
  if (!dir) return;
  std::string line = format_log_line(text, now);
  std::lock_guard lock(g_write_mutex);
  if (FILE* f = std::fopen((*dir / log_file_name(now)).c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void write_diag_line(std::string_view text) { write_diag_line_at(text, Clock::now()); }

void log_line_async(std::string text) {
  static AsyncWriter writer;
  writer.push(std::move(text));
}

}  // namespace velmo::diag
