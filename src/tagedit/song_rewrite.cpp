#include "tagedit/song_rewrite.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "tagedit/checked_stream.hpp"
#include "util/atomic_file.hpp"
#include "util/os_error.hpp"
#include "util/unique_fd.hpp"

namespace velmo::tagedit {

namespace {

Status copy_all(int from, int to) {
  // In the kernel (a reflink where the file system shares blocks), else
  // through a buffer.
  for (;;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (n == 0) return {};
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return fail(os_error_text(errno));
    break;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    if (n == 0) return {};
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return fail(os_error_text(errno));
      done += w;
    }
  }
}

Result<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return fail(os_error_text(errno));
  return std::string(real.get());
}

}  // namespace

Status rewrite_song(const std::string& path, FileType type, const std::function<Status(const TagFile&)>& edit,
                    const std::function<Status(const TagFile&)>& check) {
  // The song itself is replaced, not a link that leads to it.
  const auto real = real_path(path);
  if (!real) return std::unexpected(real.error());
  // A song the user may not write stays unwritten, though its folder would
  // let a copy take its place.
  if (::faccessat(AT_FDCWD, real->c_str(), W_OK, AT_EACCESS) != 0) return fail(os_error_text(errno));
  UniqueFd song(::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!song) return fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(song.get(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail("file not found");

  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  auto copy = ReplacementFile::create_named(*real, kSongCopyName, 0600);
  if (!copy) return std::unexpected(copy.error());
  // The copy takes the song's place with the song's permissions, and its
  // owner where this process may set it; file systems without Unix
  // permissions (a FAT music stick) may refuse both, which is no fault.
  (void)::fchmod(copy->fd(), st.st_mode & 07777);
  if (::fchown(copy->fd(), st.st_uid, st.st_gid) != 0) (void)::fchown(copy->fd(), uid_t(-1), st.st_gid);
  if (auto copied = copy_all(song.get(), copy->fd()); !copied) return copied;
  song.reset();

  {
    auto stream = std::make_unique<CheckedStream>(copy->fd(), copy->path().string());
    const CheckedStream& checked = *stream;
    auto file = open_tag_stream(std::move(stream), type);
    if (!file) return std::unexpected(file.error());
    if (auto edited = edit(*file); !edited) return edited;
    if (checked.error() != 0) return fail(os_error_text(checked.error()));
  }
  // The tag library can call a save good that left the file unreadable or
  // unchanged, so the copy must read back from disk before it may replace
  // the song.
  {
    auto reread = open_tag_stream(std::make_unique<CheckedStream>(copy->fd(), copy->path().string()), type);
    if (!reread) return fail(fmt::format("the saved file could not be read back ({})", reread.error()));
    if (auto passed = check(*reread); !passed) return passed;
  }
  return copy->replace_target();
}

}  // namespace velmo::tagedit
