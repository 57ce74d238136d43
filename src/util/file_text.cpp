/*
 * Reads a whole file into a string through one descriptor, so the type and size checks concern the
 * very file that is then read. The limit is tested on the reported size before memory is reserved,
 * and again on each chunk as it arrives. UTF-8 is checked last, on the complete bytes.
 */
#include "util/file_text.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/huge_pages.hpp"
#include "util/os_error.hpp"
#include "util/unique_fd.hpp"
#include "util/utf8.hpp"

namespace velmo {

namespace {

std::string size_text(uint64_t bytes) {
  // Whole multiples of a MiB print as MiB, the rest as KiB: 65536 gives "64 KiB".
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} KiB", bytes / 1024);
}

}  // namespace

Result<std::string> read_file_text(const std::filesystem::path& file, uint64_t max_bytes) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer for good.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  const auto too_large = [&] { return fail(fmt::format("larger than {}", size_text(max_bytes))); };
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  // The advice has to come before the appends below first touch the pages.
  prefer_huge_pages(bytes.data(), bytes.capacity());
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A signal came before any byte was read, so the call is simply repeated.
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<size_t>(n) > max_bytes) return too_large();
    bytes.append(buffer, static_cast<size_t>(n));
  }
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

}  // namespace velmo
