#include "tagedit/change_rules.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "util/text.hpp"
#include "util/utf8.hpp"

namespace velmo::tagedit {

namespace {

constexpr int kFrontCover = 3;
constexpr int kOtherPicture = 0;

// Decimal digits with one optional leading "+", read as an unsigned 32-bit
// number; none for anything else, the empty text and too large a value.
std::optional<uint32_t> unsigned_number(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || !std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  uint32_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

void apply_text(TagEditor& tag, ItemKey key, const std::optional<std::string>& value, bool empty_removes) {
  if (!value) return;
  const std::string_view trimmed = trim_white_space(*value);
  if (!trimmed.empty()) tag.set(key, std::string(trimmed));
  else if (empty_removes) tag.remove(key);
}

// The first four characters of the trimmed text make the year.
void apply_year(TagEditor& tag, const std::string& value) {
  const auto year = unsigned_number(first_chars(trim_white_space(value), 4));
  if (!year || *year == 0) {
    tag.remove(ItemKey::Year);
    tag.remove(ItemKey::RecordingDate);
    return;
  }
  const std::string digits = std::to_string(*year);
  const auto date = tag.first_text(ItemKey::RecordingDate);
  if (date && count_chars(*date) >= 4) {
    // The year goes into the date, the rest of it (month, day) stays.
    tag.set(ItemKey::RecordingDate, digits + std::string(date->substr(first_chars(*date, 4).size())));
    // A year item beside the date would otherwise still show the old year.
    if (tag.first_text(ItemKey::Year)) tag.set(ItemKey::Year, digits);
  } else if (tag.has_year_item()) {
    tag.set(ItemKey::Year, digits);
  } else {
    tag.set(ItemKey::RecordingDate, digits);
  }
}

// The number before "/" changes; a total after it in the same field stays.
void apply_track(TagEditor& tag, const std::string& value) {
  const std::string_view trimmed = trim_white_space(value);
  const auto number = unsigned_number(trim_white_space(trimmed.substr(0, trimmed.find('/'))));
  const std::string old = tag.first_text(ItemKey::TrackNumber).value_or("");
  const std::string total = old.find('/') == std::string::npos ? "" : old.substr(old.find('/'));
  if (number && *number > 0) tag.set(ItemKey::TrackNumber, std::to_string(*number) + total);
  else if (!total.empty()) tag.set(ItemKey::TrackNumber, total);
  else tag.remove(ItemKey::TrackNumber);
}

}  // namespace

void apply_change(TagEditor& tag, const TagChange& change, const std::optional<Cover>& cover) {
  apply_text(tag, ItemKey::Title, change.title, true);
  apply_text(tag, ItemKey::Artist, change.artist, true);
  apply_text(tag, ItemKey::Album, change.album, true);
  apply_text(tag, ItemKey::Genre, change.genre, true);
  apply_text(tag, ItemKey::AlbumArtist, change.album_artist, false);
  if (change.year) apply_year(tag, *change.year);
  if (change.track) apply_track(tag, *change.track);

  if (change.art == "remove" || cover) {
    tag.remove_pictures(kFrontCover);
    tag.remove_pictures(kOtherPicture);
  }
  if (cover) tag.add_front_cover(*cover);
}

}  // namespace velmo::tagedit
