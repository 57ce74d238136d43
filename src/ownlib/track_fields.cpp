#include "ownlib/track_fields.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "ownlib/audio_file.hpp"
#include "util/file_name.hpp"
#include "util/text.hpp"

namespace velmo::ownlib {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The grammar of a decimal number: sign, digits with an optional fraction (at
// least one digit in all), optional exponent. The words inf, infinity and nan
// are numbers too, and end up as 0 like every value that is not finite.
bool is_decimal_number(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (equals_ascii_nocase(s, "inf") || equals_ascii_nocase(s, "infinity") || equals_ascii_nocase(s, "nan"))
    return true;
  size_t i = 0;
  size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exponent_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exponent_start) return false;
  }
  return i == s.size();
}

std::string trimmed(const std::optional<std::string>& text) {
  return text ? std::string(trim_white_space(*text)) : std::string();
}

void fill_from_tag(TrackFields& fields, const TagTexts& tag) {
  fields.title = trimmed(tag.title);
  fields.artist = trimmed(tag.artist);
  if (fields.artist.empty()) fields.artist = trimmed(tag.album_artist);
  fields.album = trimmed(tag.album);
  fields.genre = trimmed(tag.genre);
  fields.mkey = trimmed(tag.initial_key);
  // A year item that holds text decides, even when it does not parse.
  if (tag.year) fields.year = parse_year(trimmed(tag.year));
  else if (tag.recording_date) fields.year = parse_year(trimmed(tag.recording_date));
  if (tag.bpm) fields.bpm = parse_bpm(*tag.bpm);
  // Most taggers and DJ programs write only the whole-number BPM: it stands
  // in wherever no decimal one gives a tempo.
  if (fields.bpm == 0 && tag.whole_bpm) fields.bpm = parse_bpm(*tag.whole_bpm);
}

}  // namespace

double parse_bpm(std::string_view text) {
  std::string_view s = trim_white_space(text);
  if (!is_decimal_number(s)) return 0;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Out of range is infinite or vanishingly small: 0 either way. A value that
  // is not finite would be refused by the NOT NULL column (NaN is stored as
  // NULL) and the file read again at every scan.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
  return value;
}

int64_t parse_year(std::string_view text) {
  const std::string_view s = trim_white_space(text);
  if (s.size() < 4 || !is_digit(s[0]) || !is_digit(s[1]) || !is_digit(s[2]) || !is_digit(s[3])) return 0;
  return (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
}

std::pair<std::string, std::string> artist_title_from_stem(std::string_view stem) {
  std::string spaced(stem);
  for (char& c : spaced)
    if (c == '_') c = ' ';
  std::string_view t = trim_white_space(spaced);

  // A leading track number of one to three digits, followed by a blank, ")",
  // "-" or "." and then something else, is dropped with those characters.
  size_t digits = 0;
  while (digits < t.size() && is_digit(t[digits])) ++digits;
  const auto is_number_separator = [](char c) { return c == ' ' || c == ')' || c == '-' || c == '.'; };
  if (digits >= 1 && digits <= 3 && digits < t.size() && is_number_separator(t[digits])) {
    std::string_view rest = t.substr(digits);
    while (!rest.empty() && is_number_separator(rest.front())) rest.remove_prefix(1);
    if (!rest.empty()) t = rest;
  }

  const auto split = t.find(" - ");
  if (split != std::string_view::npos) {
    const std::string_view artist = trim_white_space(t.substr(0, split));
    const std::string_view title = trim_white_space(t.substr(split + 3));
    if (!artist.empty() && !title.empty()) return {std::string(artist), std::string(title)};
  }
  return {std::string(), std::string(t)};
}

TrackFields read_track_fields(const std::string& path) {
  TrackFields fields;
  fields.folder = std::filesystem::path(path).parent_path().filename().string();
  if (const auto read = read_audio_file(path)) {
    fields.dur = std::isfinite(read->duration) ? read->duration : 0;
    if (read->tag) fill_from_tag(fields, *read->tag);
  }
  if (fields.title.empty() || fields.artist.empty()) {
    auto [artist, title] = artist_title_from_stem(stem_of(path));
    if (fields.title.empty()) fields.title = std::move(title);
    if (fields.artist.empty()) fields.artist = std::move(artist);
  }
  return fields;
}

}  // namespace velmo::ownlib
