#include "shell/cmdline_files.hpp"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

#include "ownlib/collect.hpp"
#include "util/utf8.hpp"

namespace velmo::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEnqueue = "--enqueue";

std::mutex g_pending_mutex;
std::vector<std::string> g_pending;

std::string resolve(const std::string& arg, const fs::path& cwd) {
  if (cwd.empty() || fs::path(arg).is_absolute()) return arg;
  return (cwd / arg).native();
}

// One path the user named: an audio file, a folder's audio files (only with
// `walk_folders`), or the path itself when it is not there.
void take_named_path(const std::string& path, bool walk_folders, std::vector<std::string>& found) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    found.push_back(path);
    return;
  }
  if (ec) return;
  if (fs::is_directory(status)) {
    // The walk's names as the system gives them: one that is not text
    // reaches the page as such (enqueued_answer), not as a missing file.
    if (walk_folders) ownlib::collect_audio_paths(path, found);
  } else if (fs::is_regular_file(status) && ownlib::is_audio_file(path)) {
    found.push_back(path);
  }
}

}  // namespace

size_t collect_cmdline_files(std::span<const std::string> args, const fs::path& cwd) {
  const bool queue_mode = std::find(args.begin(), args.end(), kEnqueue) != args.end();
  // In queue mode nothing counts until the first "--enqueue".
  bool taking = !queue_mode;
  std::vector<std::string> found;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!taking) {
      taking = arg == kEnqueue;
      continue;
    }
    if (arg.starts_with("--")) continue;
    const std::string path = resolve(arg, cwd);
    // A lone "-" or an unknown short option that is not there is not a file
    // the user named; the page names the other missing paths.
    std::error_code ec;
    if (arg.starts_with("-") && !fs::exists(path, ec)) continue;
    take_named_path(path, queue_mode, found);
  }
  if (found.empty()) return 0;
  std::lock_guard lock(g_pending_mutex);
  g_pending.insert(g_pending.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return found.size();
}

std::vector<std::string> dropped_files(std::span<const std::string> paths) {
  std::vector<std::string> found;
  for (const auto& path : paths) take_named_path(path, true, found);
  return found;
}

std::vector<std::string> take_enqueued() {
  std::lock_guard lock(g_pending_mutex);
  return std::exchange(g_pending, {});
}

Json enqueued_answer(const std::vector<std::string>& paths) {
  Json out = Json::array();
  for (const auto& path : paths) {
    if (is_valid_utf8(path)) {
      out.push_back(path);
    } else {
      out.push_back({{"invalid_name", to_valid_utf8(path)}});
    }
  }
  return out;
}

}  // namespace velmo::shell
