/*
 * Formats a failure as one stamped line, keeps it as the state's last error, and only then touches
 * the file, so trouble with the disk cannot lose it.
 */
#include "netlib/server_log.hpp"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace velmo::netlib {

std::string server_log_stamp(int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds at{seconds(std::max<int64_t>(unix_seconds, 0))};
  // Splits the time into a date and a rest: second 86460 is day 1 and 60 seconds, "1970-01-02
  // 00:01 UTC".
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  return fmt::format("{}-{:02}-{:02} {:02}:{:02} UTC", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count());
}

void server_log(NetState& state, std::string_view tag, std::string_view message, int64_t unix_seconds) {
  const std::string line = fmt::format("{} {} - {}", server_log_stamp(unix_seconds), tag, message);
  state.set_last_error(line);
  const auto file = state.data_dir() / "server-log.txt";
  std::error_code ec;
  // Checked before the append, so the file can pass the limit by its last line. A missing file
  // sets `ec` and is simply created below.
  if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kServerLogLimit)
    std::filesystem::remove(file, ec);
  std::ofstream(file, std::ios::binary | std::ios::app) << line << '\n';
}

}  // namespace velmo::netlib
