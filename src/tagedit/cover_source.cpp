#include "tagedit/cover_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.hpp"
#include "util/unique_fd.hpp"

namespace velmo::tagedit {

namespace {

int not_regular_error(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// 0 to 63 for an alphabet byte, -1 for a byte skipped, -2 for any other.
int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  if (c == '\n' || c == '\r' || c == ' ' || c == '=') return -1;
  return -2;
}

}  // namespace

Result<std::string> read_picture_file(const std::string& path, uint64_t max_bytes) {
  // Looked at before opening: opening a device may act on it.
  struct stat st {};
  if (path.find('\0') != std::string::npos) return fail(os_error_text(ENOENT));
  if (::stat(path.c_str(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(os_error_text(not_regular_error(st.st_mode)));
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return fail(os_error_text(errno));
  // Whatever was put in its place meanwhile is what counts.
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(os_error_text(not_regular_error(st.st_mode)));
  if (uint64_t(st.st_size) > max_bytes) return fail(os_error_text(EFBIG));

  std::string bytes;
  bytes.reserve(size_t(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    if (n == 0) return bytes;
    // A file that grows while it is read stops at the same limit.
    if (bytes.size() + size_t(n) > max_bytes) return fail(os_error_text(EFBIG));
    bytes.append(buffer, size_t(n));
  }
}

Result<std::string> decode_base64_lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t pending = 0;
  int pending_bits = 0;
  for (const char c : text) {
    const int value = base64_value(static_cast<unsigned char>(c));
    if (value == -1) continue;
    if (value < 0) return fail("picture data is damaged");
    pending = (pending << 6) | uint32_t(value);
    pending_bits += 6;
    if (pending_bits >= 8) {
      pending_bits -= 8;
      out += char((pending >> pending_bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace velmo::tagedit
