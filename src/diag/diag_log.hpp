#pragma once
// The diagnostic log: one file per UTC day in the data folder's `logs`,
// "log-YYYY-MM-DD.txt", each line "HH:MM:SS.mmm text".
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::diag {

using Clock = std::chrono::system_clock;

// Set once by setup when the data folder resolves; until then nothing is logged.
void set_log_dir(const std::filesystem::path& dir);
std::optional<std::filesystem::path> log_dir();

// The line as written: carriage returns dropped, cut to 2000 characters, line
// feeds as " | ", prefixed by the UTC time of day, ended by a line feed.
std::string format_log_line(std::string_view text, Clock::time_point now);
std::string log_file_name(Clock::time_point now);

// The only writer of the log: opens the day's file, appends one line and
// closes it, under one process-wide lock.
void write_diag_line(std::string_view text);
void write_diag_line_at(std::string_view text, Clock::time_point now);

// Hands the line to the log's one writer thread and returns at once; lines
// may reach the file in any order relative to other writers.
void log_line_async(std::string text);

}  // namespace velmo::diag
