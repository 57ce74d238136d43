/*
 * Looks after the log folder as a whole: one function creates it and clears out old files, the
 * other joins the newest text files into one bounded string. Both work on whatever the folder
 * holds, without the names the log itself writes.
 */
#include "diag/log_folder.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "util/utf8.hpp"

namespace velmo::diag {

namespace fs = std::filesystem;

void prepare_log_folder(const fs::path& dir, fs::file_time_type now) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  const auto cutoff = now - kLogKeep;
  for (const auto& entry : it) {
    std::error_code entry_ec;
    if (entry.is_directory(entry_ec)) continue;
    const auto written = entry.last_write_time(entry_ec);
    // A file whose age cannot be read is kept, and so is one written exactly at the cutoff.
    if (!entry_ec && written < cutoff) fs::remove(entry.path(), entry_ec);
  }
}

bool is_log_text_file(const fs::path& path) {
  // std::filesystem gives ".txt" itself no extension, as wanted.
  return path.extension() == ".txt";
}

namespace {

std::string read_text_or_empty(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole file is checked, so a single invalid byte empties its text; its "--- name" line
  // still appears.
  if (in.bad() || !is_valid_utf8(content)) return {};
  return content;
}

}  // namespace

std::string read_log_tail(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {};
  std::vector<fs::path> files;
  for (const auto& entry : it)
    if (is_log_text_file(entry.path())) files.push_back(entry.path());
  // The log's names carry a zero-padded year, month and day, so name order is date order.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });

  // Newest first, each older file put in front, until enough text is gathered.
  std::string result;
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    result = "--- " + to_valid_utf8(file->filename().native()) + "\n" + read_text_or_empty(*file) + result;
    // With three files of 40,000 bytes and 18-character names, each adds 40,023 with its heading:
    // the loop stops at 80,046 and the oldest is never read. The cut then takes at least 20,046
    // bytes off the front, the second file's heading included.
    if (result.size() >= kLogTailBytes) break;
  }
  result.erase(0, result.size() - last_bytes(result, kLogTailBytes).size());
  return result;
}

}  // namespace velmo::diag
