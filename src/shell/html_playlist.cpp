#include "shell/html_playlist.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "util/os_error.hpp"
#include "util/unique_fd.hpp"

namespace velmo::shell {

namespace fs = std::filesystem;

namespace {

// Enough numbered names for any number of exports a person keeps; past
// them the folder is full of copies and the user hears so.
constexpr int kMostNumbered = 999;

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0) return fail(os_error_text(errno));
  return {};
}

}  // namespace

Result<fs::path> downloads_folder() {
  if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return fs::path(downloads);
  if (const char* home = g_get_home_dir(); home && *home) return fs::path(home);
  return fail("unknown path");
}

Result<fs::path> save_html_playlist(const fs::path& folder, std::string_view html) {
  // A downloads folder the user named but has not made yet is made, as a
  // browser does.
  std::error_code made;
  fs::create_directories(folder, made);
  for (int n = 0; n <= kMostNumbered; ++n) {
    const fs::path file =
        folder / (n == 0 ? fmt::format("{}.html", kHtmlPlaylistName) : fmt::format("{} ({}).html", kHtmlPlaylistName, n));
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd) {
      if (errno == EEXIST) continue;
      return fail(os_error_text(errno));
    }
    if (auto written = write_all(fd.get(), html); !written) {
      ::unlink(file.c_str());
      return std::unexpected(written.error());
    }
    return file;
  }
  return fail(fmt::format("{} already holds {} files named \"{}\"", folder.string(), kMostNumbered + 1,
                          kHtmlPlaylistName));
}

}  // namespace velmo::shell
