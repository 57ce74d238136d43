/*
 * Replaces files whole by filling a temporary in the target's folder and renaming it over the
 * target. The order is the same on both routes: write, flush the file, rename, flush the folder.
 * ReplacementFile owns its temporary through `path_`, and a non-empty path means the destructor
 * still has a file to remove. write_file_atomically uses that class for hidden names and does its
 * own cleanup for a temp the caller names.
 */
#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>

#include "util/os_error.hpp"

namespace velmo {

namespace {

// A short name of fixed length, so that any target name that fits the file
// system's limit has a temporary that fits too.
std::filesystem::path hidden_temp_beside(const std::filesystem::path& target) {
  // Two 32-bit draws fill the 64-bit tag, printed as 16 hex digits, so the name is 27 characters
  // long.
  std::random_device rd;
  const uint64_t tag = (uint64_t{rd()} << 32) | rd();
  return target.parent_path() / fmt::format(".velmo-{:016x}.tmp", tag);
}

// A write may take only part of the bytes: if 4 of 10 are taken, the loop goes on with the other
// 6. An interrupted call is repeated with nothing dropped.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// A caller-named temp left behind by an earlier cut write would keep its old
// mode through O_TRUNC; made afresh, the file has exactly the mode asked for.
int open_named_temp(const std::filesystem::path& tmp, mode_t mode) {
  ::unlink(tmp.c_str());
  return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

}  // namespace

// A bare file name has an empty parent path, which stands for the current folder. Failures are not
// reported, since by then the rename has already happened.
void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

ReplacementFile::ReplacementFile(std::filesystem::path target, std::filesystem::path path, UniqueFd fd)
    : target_(std::move(target)), path_(std::move(path)), fd_(std::move(fd)) {}

// Exchanging the path leaves the source's empty for certain, so its destructor does not remove the
// file that now belongs to this object.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}

ReplacementFile::~ReplacementFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

// The folder may be the user's, so an existing name is never reused or
// followed: a clash picks another name.
Result<ReplacementFile> ReplacementFile::create(const std::filesystem::path& target, mode_t mode) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path tmp = hidden_temp_beside(target);
    UniqueFd fd(::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd) return ReplacementFile(target, std::move(tmp), std::move(fd));
    // Only a name clash is worth another try; errors such as a missing folder or no permission
    // would repeat.
    if (errno != EEXIST) break;
  }
  return fail(os_error_text(errno));
}

Result<ReplacementFile> ReplacementFile::create_named(const std::filesystem::path& target, std::string_view name,
                                                     mode_t mode) {
  std::filesystem::path tmp = target.parent_path() / name;
  ::unlink(tmp.c_str());
  // O_EXCL makes this fail, not reuse the file, if the name is still taken after the unlink.
  UniqueFd fd(::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd) return fail(os_error_text(errno));
  return ReplacementFile(target, std::move(tmp), std::move(fd));
}

Status ReplacementFile::replace_target() {
  // Flushed before the rename; otherwise a crash could leave the target's name on contents that
  // never reached the disk.
  if (::fsync(fd_.get()) != 0) return fail(os_error_text(errno));
  if (::rename(path_.c_str(), target_.c_str()) != 0) return fail(os_error_text(errno));
  // From here the file is the target, so the destructor must not unlink it. On the failures above
  // the path stays set and the temporary goes with the object.
  path_.clear();
  sync_folder(target_.parent_path());
  return {};
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             const std::filesystem::path& temp, mode_t mode) {
  if (temp.empty()) {
    auto file = ReplacementFile::create(target, mode);
    if (!file) return std::unexpected(file.error());
    if (auto written = write_all(file->fd(), bytes); !written) return written;
    return file->replace_target();
  }
  const std::filesystem::path& tmp = temp;
  int fd = open_named_temp(temp, mode);
  if (fd < 0) return fail(os_error_text(errno));
  // The descriptor and the temp have no owner on this route, so each exit below has to close and
  // unlink by hand.
  auto written = write_all(fd, bytes);
  if (written && ::fsync(fd) != 0) written = fail(os_error_text(errno));
  ::close(fd);
  if (!written) {
    ::unlink(tmp.c_str());
    return written;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    // Saved first, because the unlink may overwrite errno.
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(os_error_text(err));
  }
  sync_folder(target.parent_path());
  return {};
}

}  // namespace velmo
