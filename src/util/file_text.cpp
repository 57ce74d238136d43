#include "util/file_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.hpp"
#include "util/unique_fd.hpp"
#include "util/utf8.hpp"

namespace velmo {

Result<std::string> read_file_text(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail(os_error_text(errno));
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));  // a folder of that name ends here
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

}  // namespace velmo
