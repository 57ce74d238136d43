#pragma once
// Lyrics from the public lyrics service: "/api/get" for the one record that
// matches, else "/api/search"; what is found is saved beside the song.
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lyrics/lyrics_files.hpp"
#include "util/result.hpp"

namespace velmo::lyrics {

// Where the lookup goes and how it introduces itself; handed in as values
// so that tests point it at a loopback fake.
struct LyricsService {
  std::string base;       // "https://host" without a trailing "/"
  std::string maker_url;  // named in the User-Agent
  std::chrono::milliseconds timeout{12000};
  std::size_t max_body = 1024 * 1024;
};

// What kind of failure a lookup met, beside its sentence, so that callers
// decide by the kind and never by the wording.
enum class LookupFailure {
  NotFound,     // the site has no lyrics for the song, or it has no title to look up
  RateLimited,  // the site asks us to slow down (429)
  Unreachable,  // no answer at all
  Other,        // any other answer or fault
};

struct LookupError {
  LookupFailure kind;
  std::string sentence;
};

template <class T>
using LookupResult = std::expected<T, LookupError>;

inline constexpr std::string_view kNoConnection = "Couldn't reach the lyrics site - is the internet on?";
inline constexpr std::string_view kRateLimited = "The lyrics site is busy (429) - slowing down";
inline constexpr std::string_view kNoTitle = "This song has no title to look up";

// "VELMO ({maker_url})", or "VELMO/{version}" for a build that names no
// address.
std::string user_agent(const LyricsService& service);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: letters, digits and "*-._" kept, a
// blank as "+", every other byte as %XX.
std::string form_encode(const QueryPairs& pairs);

// The parsed body; nullopt for "no answer" (400, 404, a body that is not
// JSON); or the error.
LookupResult<std::optional<nlohmann::json>> lyrics_http_get(const LyricsService& service, std::string_view endpoint,
                                                      const QueryPairs& pairs);

// The record's lyrics, trimmed; nullopt when it gives none.
std::optional<std::string> parse_lyrics_answer(const nlohmann::json& record);

// The duration in whole seconds, halves away from zero, saturating; none
// for 0, a negative value or NaN.
std::optional<std::string> duration_text(double seconds);

LookupResult<LyricsResult> lookup_lyrics(const LyricsService& service, const std::string& path, const std::string& artist,
                                   const std::string& title, const std::string& album, double duration);

}  // namespace velmo::lyrics
