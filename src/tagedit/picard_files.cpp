/*
 * Supplies the environment snapshot, the small path files and the file tests that the search for
 * Picard is built on. The environment is read once into a map and handed on, so the other
 * functions depend on that map and not on the process. From it come the places of the path files
 * and the folders of PATH. Reading gives an empty result for any unusable file, while writing
 * reports why it failed.
 */
#include "tagedit/picard_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "util/data_dir.hpp"
#include "util/file_text.hpp"
#include "util/os_error.hpp"
#include "util/text.hpp"
#include "util/unique_fd.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

namespace fs = std::filesystem;

namespace {

// A text with a NUL in it names no file: the system would read only the part
// before it, and a different file would pass the test.
bool names_a_path(const std::string& path) { return path.find('\0') == std::string::npos; }

}  // namespace

PicardEnv process_picard_env() {
  PicardEnv env;
  // An unset or invalid variable gets no map entry, which later reads as an empty value.
  for (const char* name : {"PATH", "XDG_DATA_HOME", "HOME", "XDG_DATA_DIRS"}) {
    const char* value = std::getenv(name);
    if (value && is_valid_utf8(value)) env.emplace(name, value);
  }
  return env;
}

// The view points into the map's own string, so it must not outlive `env` or a change to that
// entry. Unset and empty look the same to the caller.
std::string_view env_value(const PicardEnv& env, std::string_view name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string_view() : std::string_view(it->second);
}

std::vector<fs::path> picard_path_files(const PicardEnv& env) {
  const auto base = data_base_dir_of(env_value(env, "XDG_DATA_HOME"), env_value(env, "HOME"));
  if (!base) return {};
  std::vector<fs::path> files;
  for (const char* folder : {kDjIdentifier, kServerEditionIdentifier, kAppIdentifier})
    files.push_back(*base / folder / "picard_path.txt");
  return files;
}

std::optional<std::string> read_remembered_path(const fs::path& file) {
  const auto text = read_file_text(file, kPathTextLimit);
  if (!text) return std::nullopt;
  const std::string_view path = trim_white_space(*text);
  if (path.empty()) return std::nullopt;
  return std::string(path);
}

// Truncation is part of the open, so a refused open leaves the old content alone. The type is
// checked on the open descriptor, so the file tested is the very one written to.
Status write_remembered_path(const fs::path& file, std::string_view program) {
  // Without blocking: a FIFO in the file's place would wait for a reader.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644));
  if (fd.get() < 0) return fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  while (!program.empty()) {
    const ssize_t n = ::write(fd.get(), program.data(), program.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // A write may take only part of the text; the loop goes on with what is left, and an
    // interrupted call is simply repeated.
    program.remove_prefix(static_cast<size_t>(n));
  }
  // Some file systems report a failed write only at close, so its result counts. The descriptor is
  // released first so that it is not closed a second time by its owner.
  if (::close(fd.release()) != 0) return fail(os_error_text(errno));
  return {};
}

bool is_regular_file_path(const std::string& path) {
  struct stat st {};
  return names_a_path(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_present_non_folder(const std::string& path) {
  if (is_regular_file_path(path)) return true;
  struct stat st {};
  // lstat looks at the link itself, where stat would fail on one whose target is missing.
  return names_a_path(path) && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> absolute_entries(std::string_view list) {
  std::vector<std::string> entries;
  std::string_view rest = list;
  while (true) {
    const size_t colon = rest.find(':');
    // With no colon left, substr takes the whole rest, so the last entry is handled before the
    // loop ends. "/usr/bin::bin:/bin" gives "/usr/bin" and "/bin".
    const std::string_view entry = rest.substr(0, colon);
    if (entry.starts_with('/')) entries.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return entries;
}

std::vector<std::string> absolute_path_entries(const PicardEnv& env) { return absolute_entries(env_value(env, "PATH")); }

}  // namespace velmo::tagedit
