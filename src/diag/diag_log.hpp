#pragma once
// The diagnostic log: one file per UTC day in the data folder's `logs`,
// "log-YYYY-MM-DD.txt", each line "HH:MM:SS.mmm text" in UTC.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::diag {

using Clock = std::chrono::system_clock;

// Set by setup when the data folder resolves; until then, and for the whole
// run when it never resolves, nothing is logged.
void set_log_dir(std::optional<std::filesystem::path> dir);
std::optional<std::filesystem::path> log_dir();

// The line as written: carriage returns dropped, cut to 2000 characters, line
// feeds as " | ", prefixed by the UTC time of day, ended by a line feed. A time
// before 1970 counts as 1970-01-01 00:00:00.000.
std::string format_log_line(std::string_view text, Clock::time_point now);
std::string log_file_name(Clock::time_point now);

// Opens the day's file in `dir`, appends one line and closes it, under the one
// process-wide lock. A line that cannot be written is lost silently.
void append_log_line(const std::filesystem::path& dir, std::string_view text, Clock::time_point now);

// The only writer of the log: one line at the current time into `log_dir`.
void write_diag_line(std::string_view text);

// Hands the line to the log's one writer thread and returns at once; lines
// may reach the file in any order relative to other writers.
void log_line_async(std::string text);

// Waits (for at most 2 s) until every line handed to `log_line_async` so far
// is in the file; also runs when the process exits.
void flush_log_lines();

// How many writer threads `log_line_async` has started in this process.
unsigned log_writer_threads();

}  // namespace velmo::diag
