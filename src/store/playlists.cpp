#include "store/playlists.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include <system_error>

#include "store/json_check.hpp"
#include "util/atomic_file.hpp"
#include "util/data_dir.hpp"
#include "util/file_name.hpp"
#include "util/file_text.hpp"
#include "util/os_error.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::store {

namespace {

constexpr size_t kMaxStoredNameChars = 60;

bool keeps(UChar32 c) {
  if (c == ' ' || c == '-' || c == '_') return true;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void append_utf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(buffer, static_cast<size_t>(length));
}

}  // namespace

Result<std::filesystem::path> dj_playlists_dir() {
  auto dj = sibling_data_dir(kDjIdentifier);
  if (!dj) return dj;
  const auto dir = *dj / "playlists";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail(os_error_text(ec));
  return dir;
}

std::string sanitize_playlist_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const auto length = static_cast<int32_t>(name.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && keeps(c)) append_utf8(out, c);
    else out += '_';
  }
  // Only the blank is left of the white space by now.
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> pl_list() {
  std::vector<std::string> names;
  auto dir = dj_playlists_dir();
  if (!dir) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(*dir, ec);
  // Only the listing is read: no playlist file is opened here.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (extension_of(file) != "json") continue;
    std::string name(stem_of(file));
    if (is_valid_utf8(name)) names.push_back(std::move(name));
  }
  sort_ignoring_case(names);
  return names;
}

Result<std::string> pl_save(std::string_view name, std::string_view data) {
  const std::string stored(first_chars(sanitize_playlist_name(name), kMaxStoredNameChars));
  if (stored.empty()) return fail("type a name first");
  // pl_load reads no more than this: a larger playlist would be written and
  // then never load again, so it is refused while the earlier file is intact.
  if (data.size() > kSettingsTextLimit)
    return fail(fmt::format("it is larger than the {} MiB that can be loaded back - an earlier playlist of "
                            "that name is kept as it was",
                            kSettingsTextLimit / kMiB));
  if (auto json = check_json_text(data); !json) return fail(json.error());
  auto dir = dj_playlists_dir();
  if (!dir) return fail(dir.error());
  // The DJ program reads this folder at any time: the new text goes to a
  // hidden file beside the playlist and is renamed over it, so neither side
  // ever sees a truncated playlist.
  if (auto written = write_file_atomically(*dir / (stored + ".json"), data); !written) return fail(written.error());
  return stored;
}

Result<std::string> pl_load(std::string_view name) {
  auto dir = dj_playlists_dir();
  if (!dir) return fail(dir.error());
  // No 60-character cut: the DJ program's files may have longer names.
  const auto file = *dir / (sanitize_playlist_name(name) + ".json");
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return fail("that playlist isn't there any more");
  return read_file_text(file, kSettingsTextLimit);
}

}  // namespace velmo::store
