#include "store/settings_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "diag/diag_log.hpp"
#include "store/json_check.hpp"
#include "util/atomic_file.hpp"
#include "util/file_text.hpp"
#include "util/os_error.hpp"
#include "util/utf8.hpp"

namespace velmo::store {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// How many names after the first a set-aside file may try: far more than
// any user gathers, and a bound on a folder full of them.
constexpr int kAsideNameTries = 1000;

std::string utc_date(std::chrono::system_clock::time_point now) {
  const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(now)};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

// Moves `from` to `to` unless `to` exists; false with errno set otherwise
// (EEXIST when `to` exists). A file system without the no-replace rename
// gets a new link and loses the old one instead.
bool rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

}  // namespace

std::string load_settings(const std::filesystem::path& data_dir) {
  auto text = read_file_text(data_dir / "settings.json", kSettingsTextLimit);
  return text ? std::move(*text) : std::string();
}

std::string settings_too_large() {
  return fmt::format("The settings are larger than {} MiB and were not saved - the previous settings are kept",
                     kSettingsTextLimit / kMiB);
}

Status check_settings_text(std::string_view text) {
  if (!is_valid_utf8(text)) return fail("it is not UTF-8");
  if (auto json = check_json_text(text); !json) return fail(fmt::format("it is not JSON: {}", json.error()));
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || text[first] != '{') return fail("it is not one JSON object");
  return {};
}

Status save_settings(const std::filesystem::path& data_dir, std::string_view data) {
  // A text the next start could not load would come back as no settings at
  // all: it is refused while the previous file still holds the last good one.
  if (data.size() > kSettingsTextLimit)
    return fail(settings_too_large());
  if (auto readable = check_settings_text(data); !readable)
    return fail(fmt::format("The settings were not saved because {} - the previous settings are kept",
                            readable.error()));
  // Flushed to disk before the rename: a power cut right after a save must
  // not leave an empty settings file behind.
  return write_file_atomically(data_dir / "settings.json", data, data_dir / "settings.json.tmp");
}

std::optional<std::filesystem::path> keep_unreadable_settings_aside(const std::filesystem::path& data_dir,
                                                                    std::chrono::system_clock::time_point now) {
  const auto file = data_dir / "settings.json";
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
  auto text = read_file_text(file, kSettingsTextLimit);
  // An empty file holds nothing of the user's to keep.
  if (text && (text->empty() || check_settings_text(*text))) return std::nullopt;
  const std::string why = text ? check_settings_text(*text).error() : text.error();
  const std::string first = fmt::format("settings.json.unreadable-{}", utc_date(now));
  for (int n = 1; n <= kAsideNameTries; ++n) {
    const auto aside = data_dir / (n == 1 ? first : fmt::format("{}-{}", first, n));
    if (rename_without_replacing(file, aside)) {
      sync_folder(data_dir);
      diag::write_diag_line(fmt::format("settings.json could not be read ({}); kept as {}", why, aside.native()));
      return aside;
    }
    if (errno != EEXIST) {
      diag::write_diag_line(fmt::format("settings.json could not be read ({}) nor kept aside: {}", why,
                                        os_error_text(errno)));
      return std::nullopt;
    }
  }
  diag::write_diag_line(fmt::format("settings.json could not be read ({}) nor kept aside: every name is taken", why));
  return std::nullopt;
}

}  // namespace velmo::store
