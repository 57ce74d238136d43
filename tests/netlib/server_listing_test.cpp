// The joined server's listing through a scripted loopback server: the kept
// copy, the offline fallback to cached songs, and the set of server songs.
#include <gtest/gtest.h>

#include "djlib/dump_json.hpp"
#include "joined_client.hpp"
#include "netlib/song_cache.hpp"

namespace velmo::netlib {
namespace {

using test_support::FakeHttpServer;
using test_support::read_file;
using test_support::write_file;

std::string row(std::string_view path) {
  return fmt::format(R"(["{}","","","","",0,"",0,0,false,""])", path);
}

// Three songs A, B and C, written by a server named "Old".
const std::string kThree = fmt::format(R"({{"found":false,"db":"lib","root":"","otf":"","error":"e","tracks":[{},{},{}],"server":"Old","schema":4}})",
                                       row("A"), row("B"), row("C"));

class ServerListing : public testing::JoinedClient {
 protected:
  std::string kept() const { return read_file(data() / "server-library.json"); }
  void cache(std::string_view path) { write_file(cache_folder(data()) / cached_name(path, {1, 1}), "x"); }
  std::vector<bool> known(std::initializer_list<std::string_view> paths) {
    std::vector<bool> out;
    for (auto p : paths) out.push_back(client_->state().in_server_listing(p));
    return out;
  }
};

TEST_F(ServerListing, AnswersTheServersListingUnderItsNameAndKeepsTheBody) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/lib", testing::ok_answer(kThree));
  const auto listing = client.server_listing();
  EXPECT_EQ(listing.server, "Den");
  EXPECT_FALSE(listing.found);
  EXPECT_EQ(listing.error, "e");
  EXPECT_EQ(listing.offline, "");
  EXPECT_EQ(listing.schema, 4);
  EXPECT_EQ(listing.tracks.size(), 3u);
  EXPECT_EQ(kept(), kThree);
  EXPECT_EQ(known({"A", "B", "C", "D"}), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(testing::requests_to(server, "GET /child/lib"), std::vector<std::string>{"GET /child/lib?t=tok"});
}

TEST_F(ServerListing, KeepsABodyThatIsNoListingByteForByteAndAnswersNoSongs) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/lib", testing::ok_answer(kThree));
  client.server_listing();
  const std::string garbage = "not json \xC3\xA9\r\n";
  server.reply_to("/child/lib", testing::ok_answer(garbage));
  const auto listing = client.server_listing();
  EXPECT_EQ(kept(), garbage);
  EXPECT_EQ(djlib::dump_to_json(listing),
            R"({"found":false,"db":"","root":"","otf":"","error":"","tracks":[],"server":"Den","offline":"","schema":0,"dead":0})");
  EXPECT_EQ(known({"A"}), std::vector<bool>{false});
}

TEST_F(ServerListing, FallsBackToTheCachedSongsOfTheKeptCopy) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/lib", testing::status_answer(503));
  const std::string sentence = "Den isn't sharing its library right now (REVUV OZOZUZ > Share on that computer)";

  // No kept copy: no songs, but found and offline.
  auto listing = client.server_listing();
  EXPECT_TRUE(listing.found);
  EXPECT_TRUE(listing.tracks.empty());
  EXPECT_EQ(listing.offline, sentence + " - playing the 0 songs saved on this computer");
  EXPECT_EQ(listing.server, "Den");

  // An empty cache keeps no song of the copy.
  write_file(data() / "server-library.json", kThree);
  listing = client.server_listing();
  EXPECT_TRUE(listing.tracks.empty());
  EXPECT_EQ(known({"A"}), std::vector<bool>{false});

  // A and C cached, B not: A and C stay in order, and the copy's other fields.
  cache("A");
  cache("C");
  client.invalidate_cache_index();
  listing = client.server_listing();
  ASSERT_EQ(listing.tracks.size(), 2u);
  EXPECT_EQ(listing.tracks[0].path, "A");
  EXPECT_EQ(listing.tracks[1].path, "C");
  EXPECT_TRUE(listing.found);
  EXPECT_EQ(listing.error, "");
  EXPECT_EQ(listing.db, "lib");
  EXPECT_EQ(listing.schema, 4);
  EXPECT_EQ(listing.offline, sentence + " - playing the 2 songs saved on this computer");
  EXPECT_EQ(known({"A", "B", "C"}), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(kept(), kThree);
}

// A kept copy in the writer's own form, of which a third has copies here:
// enough copies to share places in the table they are looked up in.
TEST_F(ServerListing, KeepsExactlyTheCachedSongsOfALargeCopy) {
  FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply_to("/child/lib", testing::status_answer(503));
  records::Dump copy{.found = true, .db = "lib"};
  std::vector<std::string> cached;
  for (int i = 0; i < 3000; ++i) {
    copy.tracks.push_back({.path = fmt::format("M:\\{}\\{}.mp3", i % 7, i), .title = fmt::format("{}", i)});
    if (i % 3 == 1) {
      cached.push_back(copy.tracks.back().path.str());
      cache(cached.back());
    }
  }
  write_file(data() / "server-library.json", djlib::dump_to_json(copy));
  const auto listing = client.server_listing();
  std::vector<std::string> kept;
  for (const auto& song : listing.tracks) kept.push_back(song.path.str());
  EXPECT_EQ(kept, cached);
  EXPECT_EQ(listing.tracks.at(0).title, "1");
}

}  // namespace
}  // namespace velmo::netlib
