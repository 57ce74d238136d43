// The storage commands answered through the dispatcher, as the pages call them.
#include <future>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "store/store.hpp"
#include "support.hpp"
#include "support/recording_opener.hpp"

namespace velmo::store {
namespace {

using records::PlayStat;

using command::CommandResult;
using test_support::write_file;

class StoreCommands : public testing::DataHome {
 protected:
  void SetUp() override {
    DataHome::SetUp();
    store_ = open_store_db(data());
    app_.store = store_.get();
    app_.server = &server_;
    app_.opener = &opener_;
    dispatcher_ = std::make_unique<main::Dispatcher>(app_, main::command_table());
  }
  void TearDown() override {
    dispatcher_.reset();
    DataHome::TearDown();
  }

  // Waiting on the future turns the callback's answer into a return value, whichever thread
  // delivers it. "main" names the calling window, the same name page_gone takes.
  CommandResult call(const std::string& name, const std::string& args = "{}") {
    std::promise<CommandResult> done;
    EXPECT_TRUE(dispatcher_->dispatch({name, args, false, "main"}, [&](CommandResult r) { done.set_value(r); }));
    return done.get_future().get();
  }

  testing::FakeServerClient server_;
  test_support::RecordingOpener opener_;
  std::unique_ptr<Store> store_;
  command::AppServices app_;
  std::unique_ptr<main::Dispatcher> dispatcher_;
};

TEST_F(StoreCommands, SettingsRoundTrip) {
  // Answers are JSON text, so having no settings yet gives a pair of quotes, not null.
  EXPECT_EQ(call("load_settings"), R"("")");
  EXPECT_EQ(call("save_settings", R"({"data":"{\"vol\":80}"})"), "1");
  EXPECT_EQ(call("load_settings"), R"("{\"vol\":80}")");
  // In pieces: a part of new text, a stretch of the last save, the rest.
  EXPECT_EQ(call("settings_text_add", R"({"text":"{\"pl\":\"é\","})"), "11");
  // The answers are the bytes gathered so far: {"pl":"é", makes 11, as é takes two. Bytes 1 up to
  // but not including 9 of save 1, {"vol":80}, are "vol":80, 8 more, giving 19. The next save adds
  // the closing brace.
  EXPECT_EQ(call("settings_text_keep", R"({"from":1,"to":9,"of":1})"), "19");
  EXPECT_EQ(call("save_settings", R"({"data":"}"})"), "2");
  EXPECT_EQ(call("load_settings"), R"("{\"pl\":\"é\",\"vol\":80}")");
  EXPECT_EQ(call("save_settings", R"({"data":5})").error(),
            "invalid args `data` for command `save_settings`: invalid type: integer `5`, expected a string");
}

// The platform tells the dispatcher when a window's page is gone; the pieces
// that page sent before are dropped in their order, before the next page's.
TEST_F(StoreCommands, PiecesOfAPageThatIsGoneAreNotWritten) {
  EXPECT_EQ(call("settings_text_add", R"({"text":"{\"playlist\":[{\"p\":\"/m/a.mp3\"}"})"), "29");
  // No piece came from "lyrics"; the call for "main" is the one that concerns the piece sent
  // above.
  dispatcher_->page_gone("lyrics");
  dispatcher_->page_gone("main");
  // Had the 29 bytes been kept, they would stand in front of this text. The answer 1 shows that
  // the dropped piece did not count as a save.
  EXPECT_EQ(call("save_settings", R"({"data":"{\"v\":4,\"volume\":50}"})"), "1");
  EXPECT_EQ(call("load_settings"), R"("{\"v\":4,\"volume\":50}")");
}

// A settings file the start could not read was kept aside; the page asks where.
TEST_F(StoreCommands, SettingsKeptAsideAreNamed) {
  EXPECT_EQ(call("settings_kept_aside"), R"("")");
  write_file(data() / "settings.json", "{\"v\":4,\"pla");
  // The first store was opened before the broken file existed, so a second start is needed to meet
  // it. The assignment destroys the first store, so app_.store must be set again before the next
  // call.
  store_ = open_store_db(data());
  app_.store = store_.get();
  const auto answer = call("settings_kept_aside");
  ASSERT_TRUE(answer);
  const std::filesystem::path aside = Json::parse(*answer).get<std::string>();
  EXPECT_EQ(aside.parent_path(), data());
  // Only the start of the name is fixed, so the rest is not compared.
  EXPECT_TRUE(aside.filename().string().starts_with("settings.json.unreadable-")) << aside;
  EXPECT_EQ(test_support::read_file(aside), "{\"v\":4,\"pla");
  EXPECT_EQ(call("load_settings"), R"("")");
}

TEST_F(StoreCommands, PlaysExistsAndRecordPlay) {
  EXPECT_EQ(call("plays"), "[]");
  EXPECT_EQ(call("record_play", R"({"path":"/m/a.mp3"})"), "null");
  auto plays = call("plays");
  ASSERT_TRUE(plays);
  // A row is path, number of plays and time of the last one; the check stops before the time,
  // which differs on each run.
  EXPECT_TRUE(plays->starts_with(R"([["/m/a.mp3",1,)")) << *plays;

  write_file(base() / "here.mp3", "x");
  const auto here = (base() / "here.mp3").string();
  // One answer per path, in the order asked. Not joined yet, so the server path is judged by the
  // disk and is false.
  EXPECT_EQ(call("exists", R"({"paths":[")" + here + R"(","/srv/a.mp3"]})"), "[true,false]");
  EXPECT_EQ(call("exists", R"({"paths":[]})"), "[]");

  server_.joined = true;
  server_.server_songs = {"/srv/a.mp3"};
  server_.counts = std::vector<PlayStat>{{"/srv/a.mp3", 4, 44}};
  EXPECT_EQ(call("exists", R"({"paths":[")" + here + R"(","/srv/a.mp3"]})"), "[true,true]");
  EXPECT_EQ(call("record_play", R"({"path":"/srv/a.mp3"})"), "null");
  EXPECT_EQ(server_.queued, (std::vector<std::string>{"/srv/a.mp3"}));
  // The local play of /m/a.mp3 recorded above is absent: once joined, the server's counts replace
  // the local ones and are not merged with them.
  EXPECT_EQ(call("plays"), R"([["/srv/a.mp3",4,44]])");
}

TEST_F(StoreCommands, SavedPlaylists) {
  EXPECT_EQ(call("pl_list"), "[]");
  EXPECT_EQ(call("pl_save", R"({"name":"Friday mix!","data":"[]"})"), R"("Friday mix_")");
  EXPECT_EQ(call("pl_list"), R"(["Friday mix_"])");
  // Loading cleans the name as saving does, so the name as typed finds "Friday mix_". The data
  // comes back as a JSON string, not as a parsed list.
  EXPECT_EQ(call("pl_load", R"({"name":"Friday mix!"})"), R"("[]")");
  EXPECT_EQ(call("pl_save", R"({"name":"  ","data":"[]"})").error(), "type a name first");
  EXPECT_EQ(call("pl_load", R"({"name":"gone"})").error(), "that playlist isn't there any more");
}

TEST_F(StoreCommands, Skins) {
  write_file(data() / "Skins" / "a.wsz", "PK");
  // The expected text is built with the JSON writer, so the path is escaped as in an answer.
  EXPECT_EQ(call("list_skins"), to_json_text(Json::array({(data() / "Skins" / "a.wsz").string()})));
  EXPECT_EQ(call("open_skins_folder"), "null");
  EXPECT_EQ(opener_.uris, (std::vector<std::string>{"file://" + (data() / "Skins").string()}));
  app_.opener = nullptr;
  EXPECT_EQ(call("open_skins_folder"), "null");
}

TEST_F(StoreCommands, WithoutAServerClientTheCommandsAnswerAsNeverJoined) {
  app_.server = nullptr;
  EXPECT_EQ(call("record_play", R"({"path":"/srv/a.mp3"})"), "null");
  // With no client to queue the report for, the play is counted locally, even for a path under
  // /srv.
  EXPECT_TRUE(call("plays")->starts_with(R"([["/srv/a.mp3",1,)"));
  EXPECT_EQ(call("exists", R"({"paths":["/srv/a.mp3"]})"), "[false]");
}

}  // namespace
}  // namespace velmo::store
