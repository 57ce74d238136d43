#include "tagedit/tag_info.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "netlib/server_client.hpp"
#include "tagedit/data_url.hpp"
#include "tagedit/picture_size.hpp"
#include "tagedit/tags.hpp"
#include "util/text.hpp"
#include "util/page_path.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string text_of(const Tag& tag, ItemKey key) { return tag.first_text(key).value_or(std::string()); }

// The first year item that holds text decides, even when it gives no year;
// the recording date is asked only without one.
std::string year_of(const Tag& tag) {
  auto source = tag.first_text(ItemKey::Year);
  if (!source) source = tag.first_text(ItemKey::RecordingDate);
  if (!source) return {};
  // Four digits after leading white space; whatever follows is ignored.
  const std::string_view s = trim_white_space(*source);
  if (s.size() < 4 || !std::all_of(s.begin(), s.begin() + 4, is_digit)) return {};
  int year = 0;
  std::from_chars(s.data(), s.data() + 4, year);
  return std::to_string(year);
}

// The whole text as an unsigned 32-bit number: digits with one optional
// leading "+"; blanks, signs and anything else give none.
std::string track_of(const Tag& tag) {
  const auto text = tag.first_text(ItemKey::TrackNumber);
  if (!text) return {};
  std::string_view s = *text;
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), is_digit)) return {};
  uint32_t number = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number);
  if (ec != std::errc() || end != s.data() + s.size()) return {};
  return std::to_string(number);
}

// The first front cover, else the first picture.
const TagPicture* chosen_picture(const Tag& tag) {
  if (tag.pictures.empty()) return nullptr;
  const auto front = std::ranges::find(tag.pictures, 3, &TagPicture::type);
  return front != tag.pictures.end() ? &*front : &tag.pictures.front();
}

}  // namespace

Json tag_info_json(const TagInfo& info) {
  return Json{{"path", info.path},         {"title", info.title},   {"artist", info.artist},
              {"album", info.album},       {"album_artist", info.album_artist},
              {"genre", info.genre},       {"year", info.year},     {"track", info.track},
              {"art", info.art},           {"art_info", info.art_info}};
}

Result<TagInfo> read_tags(const std::string& path) {
  const auto file = open_tag_file(path);
  if (!file) return std::unexpected(file.error());
  TagInfo info{.path = path};
  const auto tags = read_tag_list(*file, Pictures::Read);
  const Tag* tag = choose_tag(tags, file->type());
  if (!tag) return info;

  info.title = text_of(*tag, ItemKey::Title);
  info.artist = text_of(*tag, ItemKey::Artist);
  info.album = text_of(*tag, ItemKey::Album);
  info.album_artist = text_of(*tag, ItemKey::AlbumArtist);
  info.genre = text_of(*tag, ItemKey::Genre);
  info.year = year_of(*tag);
  info.track = track_of(*tag);
  if (const TagPicture* picture = chosen_picture(*tag)) {
    if (const auto size = picture_size(picture->bytes)) info.art_info = fmt::format("{} x {}", size->width, size->height);
    info.art = picture_data_url(picture->bytes);
  }
  return info;
}

Result<TagInfo> tag_read(const std::string& path, netlib::ServerClient& server) {
  if (server.server_mode_active() && !is_regular_file(path)) {
    // A server song that is not on this computer: its cached copy, if any.
    if (const auto cached = server.find_cached(path)) return read_tags(to_valid_utf8(cached->native()));
    if (server.is_server_song(path)) return read_tags(path);
  }
  if (auto checked = check_page_path(path); !checked) return std::unexpected(checked.error());
  return read_tags(path);
}

}  // namespace velmo::tagedit
