#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include "util/os_error.hpp"

namespace velmo {

namespace {

// A short name of fixed length, so that any target name that fits the file
// system's limit has a temporary that fits too.
std::filesystem::path hidden_temp_beside(const std::filesystem::path& target) {
  std::random_device rd;
  const uint64_t tag = (uint64_t{rd()} << 32) | rd();
  return target.parent_path() / fmt::format(".velmo-{:016x}.tmp", tag);
}

Status write_all_and_sync(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0) return fail(os_error_text(errno));
  return {};
}

// Opens a fresh hidden temp beside `target`. The folder may be the user's, so
// an existing name is never reused or followed: a clash picks another name.
int open_hidden_temp(const std::filesystem::path& target, mode_t mode, std::filesystem::path& tmp) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = hidden_temp_beside(target);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A caller-named temp left behind by an earlier cut write would keep its old
// mode through O_TRUNC; made afresh, the file has exactly the mode asked for.
int open_named_temp(const std::filesystem::path& tmp, mode_t mode) {
  ::unlink(tmp.c_str());
  return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

}  // namespace

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             const std::filesystem::path& temp, mode_t mode) {
  std::filesystem::path tmp = temp;
  int fd = temp.empty() ? open_hidden_temp(target, mode, tmp) : open_named_temp(temp, mode);
  if (fd < 0) return fail(os_error_text(errno));
  auto written = write_all_and_sync(fd, bytes);
  ::close(fd);
  if (!written) {
    ::unlink(tmp.c_str());
    return written;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(os_error_text(err));
  }
  sync_folder(target.parent_path());
  return {};
}

}  // namespace velmo
