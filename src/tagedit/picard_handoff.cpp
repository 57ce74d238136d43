#include "tagedit/picard_handoff.hpp"

#include "djlib/change_file.hpp"
#include "tagedit/picard_search.hpp"
#include "util/page_path.hpp"

namespace velmo::tagedit {

namespace fs = std::filesystem;

namespace {

// A relative program path is handed over absolute, so that it cannot begin
// with "-" and be taken for an option; the songs' paths are absolute already.
std::string as_argument(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  return ec ? "./" + path : absolute.string();
}

// Starts Picard once with the batch. The program goes by the path the search
// tested, never looked up on PATH again.
Status launch_picard(const PicardHandoff& handoff, const std::string& program, const std::vector<std::string>& batch) {
  std::vector<std::string> argv{as_argument(program)};
  argv.insert(argv.end(), batch.begin(), batch.end());
  if (auto started = handoff.children.start_detached(argv); !started) return started;
  handoff.pause(kPicardPause);
  return {};
}

}  // namespace

std::vector<std::vector<std::string>> picard_batches(const std::vector<std::string>& arguments) {
  std::vector<std::vector<std::string>> batches;
  std::vector<std::string> batch;
  size_t budget = 0;
  for (const auto& argument : arguments) {
    // The new path counts without its own 3: only the separators between
    // paths do.
    if (budget + argument.size() > kPicardBudget && !batch.empty()) {
      batches.push_back(std::move(batch));
      batch.clear();
      budget = 0;
    }
    batch.push_back(argument);
    budget += argument.size() + kPicardPerPath;
  }
  if (!batch.empty()) batches.push_back(std::move(batch));
  return batches;
}

Result<size_t> picard_open(const PicardHandoff& handoff, const PicardEnv& env, const std::vector<std::string>& paths) {
  if (auto guard = netlib::server_song_guard(handoff.server, paths); !guard) return std::unexpected(guard.error());
  if (auto checked = check_page_paths(paths); !checked) return std::unexpected(checked.error());
  const auto program = find_picard(env, handoff.entries);
  if (!program) return fail("PICARD_NOT_FOUND");

  std::vector<std::string> kept;
  for (const auto& path : paths) {
    if (kept.size() == kPicardMaxFiles) break;
    if (is_regular_file_path(path)) kept.push_back(path);
  }
  if (kept.empty()) return fail("no files to send");

  for (const auto& batch : picard_batches(kept))
    if (auto started = launch_picard(handoff, *program, batch); !started) return std::unexpected(started.error());
  djlib::append_dv_sync(handoff.data_dir, "W", paths);
  return kept.size();
}

}  // namespace velmo::tagedit
