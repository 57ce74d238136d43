#include "shell/cmdline_files.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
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
// Whether a start's folders held more files than the walk takes, since the
// page last heard of it.
bool g_pending_cut = false;

std::string resolve(const std::string& arg, const fs::path& cwd) {
  if (cwd.empty() || fs::path(arg).is_absolute()) return arg;
  return (cwd / arg).native();
}

// One path the user named: an audio file, a folder's audio files (only with
// `walk_folders`), or the path itself when it is not there.
void take_named_path(const std::string& path, bool walk_folders, NamedFiles& found) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    found.paths.push_back(path);
    return;
  }
  if (ec) return;
  if (fs::is_directory(status)) {
    // The walk's names as the system gives them: one that is not text
    // reaches the page as such (enqueued_answer), not as a missing file.
    if (walk_folders && ownlib::collect_audio_paths(path, found.paths, collect_limit())) found.cut = true;
  } else if (fs::is_regular_file(status) && ownlib::is_audio_file(path)) {
    found.paths.push_back(path);
  }
}

// The collection limit, lowered by VELMO_TEST_COLLECT_LIMIT for tests that
// cannot make fifty thousand files.
std::size_t read_collect_limit() {
  const char* text = std::getenv("VELMO_TEST_COLLECT_LIMIT");
  std::size_t limit = 0;
  if (!text || std::from_chars(text, text + std::strlen(text), limit).ec != std::errc{} || limit == 0)
    return ownlib::kCollectLimit;
  return std::min(limit, ownlib::kCollectLimit);
}

}  // namespace

std::size_t collect_limit() {
  static const std::size_t limit = read_collect_limit();
  return limit;
}

size_t collect_cmdline_files(std::span<const std::string> args, const fs::path& cwd) {
  const bool queue_mode = std::find(args.begin(), args.end(), kEnqueue) != args.end();
  // In queue mode nothing counts until the first "--enqueue".
  bool taking = !queue_mode;
  NamedFiles found;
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
  if (found.paths.empty()) return 0;
  std::lock_guard lock(g_pending_mutex);
  g_pending.insert(g_pending.end(), std::make_move_iterator(found.paths.begin()),
                   std::make_move_iterator(found.paths.end()));
  if (found.cut) g_pending_cut = true;
  return found.paths.size();
}

NamedFiles dropped_files(std::span<const std::string> paths) {
  NamedFiles found;
  for (const auto& path : paths) take_named_path(path, true, found);
  return found;
}

NamedFiles take_enqueued(std::size_t most) {
  std::lock_guard lock(g_pending_mutex);
  NamedFiles taken{{}, std::exchange(g_pending_cut, false)};
  if (g_pending.size() <= most) {
    taken.paths = std::exchange(g_pending, {});
    return taken;
  }
  const auto end = g_pending.begin() + static_cast<std::ptrdiff_t>(most);
  taken.paths.assign(std::make_move_iterator(g_pending.begin()), std::make_move_iterator(end));
  g_pending.erase(g_pending.begin(), end);
  return taken;
}

Json paths_answer(std::span<const std::string> paths) {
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

Json enqueued_answer(const NamedFiles& files) {
  Json out = paths_answer(files.paths);
  if (files.cut) out.push_back({{"cut_at", collect_limit()}});
  return out;
}

}  // namespace velmo::shell
