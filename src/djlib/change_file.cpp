#include "djlib/change_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "diag/diag_log.hpp"
#include "util/unique_fd.hpp"

namespace velmo::djlib {

namespace {

bool holds_line_breaks(std::string_view path) { return path.find_first_of("\t\n\r") != std::string_view::npos; }

// One write per line, so a line is never split by another program appending
// to the same file; a failed write only loses its own line.
void write_line(int fd, const std::string& line) {
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void append_dv_sync(const std::filesystem::path& data_dir, std::string_view code, std::span<const std::string> paths) {
  if (paths.empty()) return;
  // Without blocking and into a regular file only: a FIFO put in its place
  // would hold the command's thread until some program read from it.
  const UniqueFd fd(
      ::open((data_dir / "dv_sync.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  for (const std::string& path : paths) {
    if (holds_line_breaks(path)) {
      diag::write_diag_line("dv_sync.txt: left out a path holding a tab or line break: " + path);
      continue;
    }
    std::string line;
    line.reserve(code.size() + path.size() + 2);
    line.append(code).append("\t").append(path).append("\n");
    write_line(fd.get(), line);
  }
}

}  // namespace velmo::djlib
