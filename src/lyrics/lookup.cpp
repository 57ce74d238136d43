/*
 * Looks up a song's lyrics over HTTP and stores what it finds. lookup_lyrics first asks for an
 * exact match, then falls back to a search; both go through lyrics_http_get, which separates
 * "nothing there" from real failures, and parse_lyrics_answer, which takes the text out of a
 * record. No state is kept between calls.
 */
#include "lyrics/lookup.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "lyrics/lyrics_answer.hpp"
#include "lyrics/panel_bounds.hpp"
#include "util/http_client.hpp"
#include "util/text.hpp"

namespace velmo::lyrics {

namespace {

std::unexpected<LookupError> failed(LookupFailure kind, std::string_view sentence) {
  return std::unexpected(LookupError{kind, std::string(sentence)});
}

using nlohmann::json;

// Plain ranges rather than isalnum, whose answer depends on the locale.
bool kept_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

// Form encoding, byte by byte: "AC/DC Live" becomes "AC%2FDC+Live", and a two-byte UTF-8 letter
// becomes two %XX groups. The bytes must be unsigned, or the shift could give a negative index
// into kHex.
void encode_into(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : text) {
    if (kept_as_is(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// A missing key, a value that is not a string and a blank text all give nullopt, so the caller can
// go straight on to its next choice.
std::optional<std::string> trimmed_string(const json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  const std::string_view text = trim_white_space(it->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::string user_agent(const LyricsService& service) {
  // Joined at compile time, so VELMO_VERSION has to be a string literal.
  if (service.maker_url.empty()) return "VELMO/" VELMO_VERSION;
  return fmt::format("VELMO ({})", service.maker_url);
}

std::string form_encode(const QueryPairs& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += '&';
    encode_into(out, key);
    out += '=';
    encode_into(out, value);
  }
  return out;
}

// Has three outcomes: an error, an empty optional when the site has no such song, or the parsed
// body.
LookupResult<std::optional<json>> lyrics_http_get(const LyricsService& service, std::string_view endpoint,
                                                  const QueryPairs& pairs) {
  HttpRequest request;
  request.url = fmt::format("{}{}?{}", service.base, endpoint, form_encode(pairs));
  request.headers = {"User-Agent: " + user_agent(service)};
  request.timeout = service.timeout;
  request.max_body = service.max_body;
  auto got = http_get(request);
  // A failed request may still carry the status it got, so both cases are sorted by the same
  // tests; 0 means no status came.
  const long status = got ? got->status : got.error().status;
  if (status == 0) return failed(LookupFailure::Unreachable, kNoConnection);
  // Not an error: lookup_lyrics goes on to the search. It has to stand before the general test for
  // 400 and above.
  if (status == 400 || status == 404) return std::nullopt;
  if (status == 429) return failed(LookupFailure::RateLimited, kRateLimited);
  if (status >= 400) return failed(LookupFailure::Other, fmt::format("The lyrics site answered {}", status));
  // A status below 400 does not prove the transfer succeeded, and got->body may be read only after
  // this test.
  if (!got) return failed(LookupFailure::Other, got.error().text);
  auto body = read_lyrics_body(got->body);
  if (!body) return failed(LookupFailure::Other, body.error());
  return std::move(*body);
}

// An instrumental flag beats any text in the record, and synced text beats plain.
std::optional<std::string> parse_lyrics_answer(const json& record) {
  if (!record.is_object()) return std::nullopt;
  if (const auto it = record.find("instrumental"); it != record.end() && it->is_boolean() && it->get<bool>())
    return "[00:00.00] (instrumental)";
  if (auto synced = trimmed_string(record, "syncedLyrics")) return synced;
  return trimmed_string(record, "plainLyrics");
}

std::optional<std::string> duration_text(double seconds) {
  // Written as a negation so that NaN is turned away too.
  if (!(seconds > 0)) return std::nullopt;
  // std::round takes halves away from zero.
  const double whole = std::round(seconds);
  // The literal rounds to 2^63, one past the largest int64_t. Casting that or more, infinity
  // included, would be undefined, so the largest value is written instead.
  if (whole >= 9223372036854775807.0) return std::to_string(std::numeric_limits<int64_t>::max());
  return std::to_string(static_cast<int64_t>(whole));
}

LookupResult<LyricsResult> lookup_lyrics(const LyricsService& service, const std::string& path,
                                         const std::string& artist, const std::string& title, const std::string& album,
                                         double duration) {
  if (is_blank(title)) return failed(LookupFailure::NotFound, kNoTitle);
  std::optional<std::string> text;
  const auto dur = duration_text(duration);
  // The exact request is made only when artist, album and duration are all known; otherwise the
  // search is the first request.
  if (!is_blank(artist) && !is_blank(album) && dur) {
    auto got = lyrics_http_get(service, "/api/get",
                               {{"track_name", title}, {"artist_name", artist}, {"album_name", album}, {"duration", *dur}});
    // A real failure ends the lookup here, so a rate limit is not answered with a second request.
    if (!got) return std::unexpected(got.error());
    if (*got) text = parse_lyrics_answer(**got);
  }
  // Also reached when the exact match was found but held no text. The search leaves out album and
  // duration, which widens it.
  if (!text) {
    QueryPairs query = {{"track_name", title}};
    if (!is_blank(artist)) query.emplace_back("artist_name", artist);
    auto got = lyrics_http_get(service, "/api/search", query);
    if (!got) return std::unexpected(got.error());
    // The first record with a usable text wins, in the order the site gave them.
    if (*got && (*got)->is_array())
      for (const auto& record : **got)
        if ((text = parse_lyrics_answer(record))) break;
    if (!text) return failed(LookupFailure::NotFound, fmt::format("No lyrics found for {} - {}", artist, title));
  }
  // A failed save is no failure of the lookup: the empty file tells it. An
  // answer the panel would cut is shown but not kept, or every showing of
  // the song would meet it again.
  std::string file;
  if (!lyrics_would_be_cut(*text))
    if (auto saved = save_lyrics(path, *text)) file = std::move(*saved);
  // Worked out before the next line moves the text away.
  const bool synced = has_time_tags(*text);
  return LyricsResult{std::move(*text), synced, "lrclib", std::move(file)};
}

}  // namespace velmo::lyrics
