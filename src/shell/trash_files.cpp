/*
 * Moves files to the Trash and judges the result by what is gone from the disk, not by what the
 * Trash calls answered. The guard and the path check see the whole list first, so a refusal by
 * either ends the request before anything moves.
 */
#include "shell/trash_files.hpp"

#include <sys/stat.h>

#include <optional>

#include "djlib/change_file.hpp"
#include "util/page_path.hpp"

namespace velmo::shell {

namespace {

bool is_present(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool is_existing_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

Result<std::vector<std::string>> recycle_files(const std::filesystem::path& data_dir, netlib::ServerClient& server,
                                               desktop::Trash& trash, const std::vector<std::string>& paths) {
  if (auto guard = netlib::server_song_guard(server, paths); !guard) return std::unexpected(guard.error());
  if (auto checked = check_page_paths(paths); !checked) return std::unexpected(checked.error());
  std::vector<std::string> selected;
  for (const auto& path : paths)
    if (is_existing_file(path)) selected.push_back(path);

  // One failure does not stop the rest. If one of three files fails and stays, the answer is the
  // two that went, and this error is dropped.
  std::optional<std::string> first_error;
  for (const auto& path : selected)
    if (auto moved = trash.trash(path); !moved && !first_error) first_error = moved.error();

  std::vector<std::string> moved;
  for (const auto& path : selected)
    if (!is_present(path)) moved.push_back(path);
  if (moved.empty() && first_error) return fail(*first_error);
  djlib::append_dv_sync(data_dir, "D", moved);
  return moved;
}

}  // namespace velmo::shell
