/*
 * Drives lookup_lyrics against a FakeHttpServer on this machine: replies are queued before the
 * call, and the requests received are read after it. With artist, album and a usable duration the
 * exact record is asked for first; when that finds nothing, or gives no readable record, a search
 * follows, while other error statuses end the lookup at once. The first usable text is saved as an
 * .lrc file beside the song, and a failed save still returns the text. Failures carry a sentence
 * and a kind, and the tests check both. The smaller tests cover the form encoding, the User-Agent
 * text and the choice among one record's lyrics.
 */
#include "lyrics/lookup.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "support/fake_http_server.hpp"
#include "support/peak_memory.hpp"
#include "support/temp_folder.hpp"

namespace velmo::lyrics {
namespace {

using test_support::FakeHttpServer;
using test_support::http_answer;
using test_support::read_file;
using test_support::TempFolder;

// Tests that need another time-out or body limit change their copy of the service before the
// lookup.
LyricsService service_at(const FakeHttpServer& server) {
  return LyricsService{.base = "http://127.0.0.1:" + std::to_string(server.port()),
                       .maker_url = "https://velmo.test",
                       .timeout = std::chrono::milliseconds(3000)};
}

// Cuts the headers off. Without a line end find gives npos, and the whole text comes back.
std::string request_line(const std::string& request) { return request.substr(0, request.find("\r\n")); }

// Sets status 200 around any body, so it also serves the tests that send HTML or broken bytes.
std::string json_answer(const std::string& body) { return http_answer("HTTP/1.0 200 OK", body); }
const std::string kNotFound = http_answer("HTTP/1.0 404 Not Found", "");

TEST(FormEncode, KeepsOnlyLettersDigitsAndFourMarks) {
  // A blank becomes "+", and é is escaped byte by byte as its two UTF-8 bytes C3 A9. The tilde is
  // escaped too, and an empty value keeps its "x=".
  EXPECT_EQ(form_encode({{"track_name", "a b&c~\u00e9*-._/"}, {"x", ""}}),
            "track_name=a+b%26c%7E%C3%A9*-._%2F&x=");
}

TEST(UserAgent, NamesTheMakersAddressOrElseTheVersionNeverEmptyParentheses) {
  EXPECT_EQ(user_agent(LyricsService{.maker_url = "https://velmo.test"}), "VELMO (https://velmo.test)");
  // VELMO_VERSION has to be a string literal, as the compiler joins it to the text before it.
  EXPECT_EQ(user_agent(LyricsService{}), "VELMO/" VELMO_VERSION);
}

TEST(ParseLyricsAnswer, InstrumentalThenSyncedThenPlain) {
  using nlohmann::json;
  // The instrumental flag wins over any text and becomes a line with a time tag, so the result
  // counts as synced.
  EXPECT_EQ(parse_lyrics_answer(json::parse(R"({"instrumental":true,"plainLyrics":"x"})")),
            "[00:00.00] (instrumental)");
  // Synced lyrics of white space alone are passed over, and the plain text loses the white space
  // at both ends.
  EXPECT_EQ(parse_lyrics_answer(json::parse(R"({"syncedLyrics":" \n","plainLyrics":"\n words \r\n"})")), "words");
  EXPECT_EQ(parse_lyrics_answer(json::parse(R"({"syncedLyrics":"[0:1] a","plainLyrics":"b"})")), "[0:1] a");
  // Null and a number are no text: they give no lyrics instead of throwing.
  EXPECT_EQ(parse_lyrics_answer(json::parse(R"({"syncedLyrics":null,"plainLyrics":3})")), std::nullopt);
  // Takes a single record. A search answers with a list, whose records have to be handed over one
  // by one.
  EXPECT_EQ(parse_lyrics_answer(json::parse(R"([{"plainLyrics":"b"}])")), std::nullopt);
}

TEST(LookupLyrics, DurationDecidesWhetherTheExactRecordIsAsked) {
  struct Case {
    double duration;
    const char* first_request;
  };
  const char* search = "GET /api/search?track_name=a+%26+b&artist_name=Ar HTTP/1.1";
  // The duration is rounded to the nearest second: 215.5 asks for 216, 215.49 for 215. The test
  // for "above zero" comes before the rounding, so 0.3 still asks for the exact record, with 0.
  // 1e30 does not fit 64 bits and is held at the largest value, while zero, negative values and
  // NaN go straight to the search.
  const Case cases[] = {
      {215.5, "GET /api/get?track_name=a+%26+b&artist_name=Ar&album_name=Al&duration=216 HTTP/1.1"},
      {215.49, "GET /api/get?track_name=a+%26+b&artist_name=Ar&album_name=Al&duration=215 HTTP/1.1"},
      {0.3, "GET /api/get?track_name=a+%26+b&artist_name=Ar&album_name=Al&duration=0 HTTP/1.1"},
      {1e30, "GET /api/get?track_name=a+%26+b&artist_name=Ar&album_name=Al&duration=9223372036854775807 HTTP/1.1"},
      {0, search},
      {-3, search},
      {std::nan(""), search},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    FakeHttpServer server;
    // This one reply has to serve both requests, the exact record and the search.
    server.reply(kNotFound);
    auto r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "Ar", "a & b", "Al", c.duration);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().sentence, "No lyrics found for Ar - a & b");
    EXPECT_EQ(r.error().kind, LookupFailure::NotFound);
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(request_line(requests.front()), c.first_request) << c.duration;
    // When the search is the only request, front and back are the same one.
    EXPECT_EQ(request_line(requests.back()), search);
    EXPECT_NE(requests.front().find("User-Agent: VELMO (https://velmo.test)\r\n"), std::string::npos);
  }
}

TEST(LookupLyrics, SearchAloneWithoutArtistOrAlbumAndNoRequestWithoutTitle) {
  TempFolder dir;
  FakeHttpServer server;
  server.reply(json_answer("[]"));
  // Without an artist the exact record is not asked for, although album and duration are given,
  // and the search leaves artist_name out. The sentence keeps the empty artist's place, hence its
  // two blanks.
  auto r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "", "t", "Al", 200);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().sentence, "No lyrics found for  - t");
  // An album of blanks counts as no album, which leads to the search as well.
  r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "Ar", "t", " ", 200);
  ASSERT_FALSE(r);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(request_line(requests[0]), "GET /api/search?track_name=t HTTP/1.1");
  EXPECT_EQ(request_line(requests[1]), "GET /api/search?track_name=t&artist_name=Ar HTTP/1.1");

  // A blank title is refused before anything is sent, so the count below stays at 2.
  r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "Ar", " \t", "Al", 200);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().sentence, kNoTitle);
  EXPECT_EQ(r.error().kind, LookupFailure::NotFound);
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(LookupLyrics, ErrorsOfTheExactRecordEndTheLookup) {
  struct Case {
    std::string reply;
    LookupFailure kind;
    std::string error;
  };
  const Case cases[] = {
      {http_answer("HTTP/1.0 429 Too Many Requests", ""), LookupFailure::RateLimited, std::string(kRateLimited)},
      {http_answer("HTTP/1.0 503 Service Unavailable", "<html>"), LookupFailure::Other,
       "The lyrics site answered 503"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    FakeHttpServer server;
    server.reply(c.reply);
    auto r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "Ar", "T", "Al", 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().sentence, c.error);
    EXPECT_EQ(r.error().kind, c.kind);
    // One request means that no search followed. Only a missing or unreadable record leads on to
    // the search; a site that is busy or failing is not asked a second time.
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST(LookupLyrics, NoHttpAnswerIsNoConnection) {
  // The system picks a free port for the listener, which is closed at the end of the block.
  // Nothing listens there any more, so the connection is refused.
  uint16_t closed_port = 0;
  {
    auto listener = test_support::listen_on("127.0.0.1");
    closed_port = test_support::port_of(listener.get());
  }
  LyricsService closed{.base = "http://127.0.0.1:" + std::to_string(closed_port)};
  auto r = lookup_lyrics(closed, "/nowhere/s.mp3", "", "T", "", 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().sentence, kNoConnection);
  EXPECT_EQ(r.error().kind, LookupFailure::Unreachable);

  // A peer that never answers: the time-out of the whole exchange ends it.
  FakeHttpServer silent;
  // The connection is accepted but no byte ever comes, so only the time-out can end the call; 200
  // ms keeps the test short.
  silent.reply(FakeHttpServer::Reply{.bytes = "", .hold_open = true});
  auto service = service_at(silent);
  service.timeout = std::chrono::milliseconds(200);
  r = lookup_lyrics(service, "/nowhere/s.mp3", "", "T", "", 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().sentence, kNoConnection);
  EXPECT_EQ(r.error().kind, LookupFailure::Unreachable);
}

TEST(LookupLyrics, ABodyThatCannotBeReadWholeGivesTheClientsText) {
  struct Case {
    const char* what;
    test_support::FakeHttpServer::Reply reply;
    size_t max_body;
  };
  // In all four cases the head of an answer arrives, so the failure is Other and not Unreachable.
  // The first promises 50 bytes and sends 2, the second sends 302 against a limit of 100, the
  // third holds a byte that UTF-8 never uses, and the last points to an address that is not
  // followed.
  const Case cases[] = {
      {"a stall inside the body",
       {.bytes = http_answer("HTTP/1.0 200 OK", "[{", "Content-Length: 50\r\n"), .hold_open = true},
       1000},
      {"a body over the cap", {.bytes = json_answer("[" + std::string(300, ' ') + "]")}, 100},
      {"a body that is not UTF-8", {.bytes = json_answer("[\"\xff\"]")}, 1000},
      {"a redirect to plain http",
       {.bytes = http_answer("HTTP/1.0 302 Found", "", "Location: http://127.0.0.1:9/api/search\r\n")},
       1000},
  };
  for (const auto& c : cases) {
    FakeHttpServer server;
    server.reply(c.reply);
    auto service = service_at(server);
    // Only the stalled body waits the time out; it is long enough that a
    // busy machine still reads the answer's head within it, which is what
    // makes the fault the client's own and not "no answer at all".
    service.timeout = c.reply.hold_open ? std::chrono::seconds(2) : std::chrono::seconds(30);
    service.max_body = c.max_body;
    auto r = lookup_lyrics(service, "/nowhere/s.mp3", "", "T", "", 0);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind, LookupFailure::Other) << c.what;
    // The wording belongs to the HTTP client, so the test asks only that there is some.
    EXPECT_FALSE(r.error().sentence.empty()) << c.what;
  }
}

TEST(LookupLyrics, NotFoundThenTheFirstSearchRecordWithLyricsIsSavedWithCrLf) {
  TempFolder dir;
  FakeHttpServer server;
  // Replies go out in the order they are queued: this one answers the exact record, the next one
  // the search.
  server.reply(kNotFound);
  // The first record has only null and a blank text, so the lookup has to go on to the second
  // instead of giving up.
  server.reply(json_answer(
      R"([{"syncedLyrics":null,"plainLyrics":" "},{"syncedLyrics":"\n[00:01.00] la\n[00:02.00] di\n"}])"));
  auto r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "Ar", "T", "Al", 100);
  ASSERT_TRUE(r) << r.error().sentence;
  EXPECT_EQ(r->text, "[00:01.00] la\n[00:02.00] di");
  EXPECT_TRUE(r->synced);
  EXPECT_EQ(r->src, "lrclib");
  EXPECT_EQ(r->file, dir.str() + "/s.lrc");
  // The file gets CRLF line ends while the returned text keeps its plain LF; the white space
  // around the lyrics is gone from both.
  EXPECT_EQ(read_file(dir.path() / "s.lrc"), "[00:01.00] la\r\n[00:02.00] di");
}

TEST(LookupLyrics, HtmlWithStatus200IsNoAnswer) {
  FakeHttpServer server;
  // A body that is no JSON counts as "no record" and not as an error, so the search is still
  // tried. It gets the same page, which makes two requests and a plain "not found".
  server.reply(json_answer("<html>busy</html>"));
  auto r = lookup_lyrics(service_at(server), "/nowhere/s.mp3", "Ar", "T", "Al", 100);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().sentence, "No lyrics found for Ar - T");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(LookupLyrics, DeeplyNestedAnswersAreNoAnswerAndCostLittleMemory) {
  FakeHttpServer server;
  // Just under the body limit: read whole, then refused at its depth, not
  // built level by level (60 bytes or more each).
  server.reply(json_answer(std::string(LyricsService{}.max_body - 1, '[')));
  // Reset only after the reply has been built, so that making this long string does not count. The
  // peak is read again right after the lookup, before other work can raise it.
  test_support::reset_peak_resident();
  const long before = test_support::peak_resident_kib();
  auto r = lookup_lyrics(service_at(server), "/nowhere/s.mp3", "Ar", "T", "Al", 100);
  EXPECT_LT(test_support::peak_resident_kib() - before, 16 * 1024);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().sentence, "No lyrics found for Ar - T");
}

TEST(LookupLyrics, AnInstrumentalThatCannotBeSavedIsStillFound) {
  FakeHttpServer server;
  server.reply(json_answer(R"({"instrumental":true,"syncedLyrics":"[00:01.00] x"})"));
  // The folder does not exist, so saving fails. The lookup still succeeds, and only the empty file
  // field tells that nothing was saved.
  auto r = lookup_lyrics(service_at(server), "/nowhere/at/all/s.mp3", "Ar", "T", "Al", 100);
  ASSERT_TRUE(r) << r.error().sentence;
  EXPECT_EQ(r->text, "[00:00.00] (instrumental)");
  EXPECT_TRUE(r->synced);
  EXPECT_EQ(r->file, "");
}

// An answer the panel would cut is shown (the page cuts it) but never kept
// beside the song, where every showing would meet it again.
TEST(LookupLyrics, AnAnswerThePanelWouldCutIsFoundButNotSaved) {
  std::string tags;
  // Counts up in hundredths of a second: i = 6543 gives [01:05.43]. Each tag is 10 characters, so
  // they come to 1,000,000, all on one line.
  for (int i = 0; i < 100000; ++i) tags += fmt::format("[{:02}:{:02}.{:02}]", i / 6000, i / 100 % 60, i % 100);
  // Two shapes that would be cut: a line with far too many time tags, and a line of 501 characters
  // without any.
  const std::string texts[] = {tags + " la la", std::string(501, 'x')};
  for (const auto& text : texts) {
    TempFolder dir;
    FakeHttpServer server;
    server.reply(json_answer(nlohmann::json{{"syncedLyrics", text}}.dump()));
    auto r = lookup_lyrics(service_at(server), dir.str() + "/s.mp3", "Ar", "T", "Al", 100);
    ASSERT_TRUE(r) << r.error().sentence;
    // The caller gets the text whole; only the saving is left out.
    EXPECT_EQ(r->text, text);
    EXPECT_EQ(r->file, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.lrc"));
  }
}

}  // namespace
}  // namespace velmo::lyrics
