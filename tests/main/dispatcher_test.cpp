#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"

using namespace velmo::command;
using namespace velmo::main;
using velmo::Json;
using namespace std::chrono_literals;

namespace {

// Collects answers in the order they arrive.
class Answers {
 public:
  Responder responder(std::string tag) {
    return [this, tag](CommandResult r) {
      std::lock_guard lock(mutex_);
      order_.push_back(tag);
      results_.emplace_back(tag, std::move(r));
      cv_.notify_all();
    };
  }
  void wait_for(size_t n) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(cv_.wait_for(lock, 10s, [&] { return order_.size() >= n; }));
  }
  std::vector<std::string> order() {
    std::lock_guard lock(mutex_);
    return order_;
  }
  CommandResult result(const std::string& tag) {
    std::lock_guard lock(mutex_);
    for (auto& [t, r] : results_)
      if (t == tag) return r;
    return velmo::fail("no answer");
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> order_;
  std::vector<std::pair<std::string, CommandResult>> results_;
};

// A gate the slow task waits on, so timing never decides the test.
std::promise<void> g_release;
std::shared_future<void> g_released;

void close_gate() {
  g_release = {};
  g_released = g_release.get_future().share();
}

CommandResult slow(CommandContext&) {
  g_released.wait();
  return answer(Json("slow"));
}
CommandResult fast(CommandContext&) { return answer(Json("fast")); }
CommandResult echo(CommandContext& c) { return answer(Json(c.args.text("text"))); }
CommandResult boom(CommandContext&) { throw std::runtime_error("library failure"); }

const std::vector<CommandSpec> kTestTable = {
    {"slow_task", {}, Kind::Task, slow},
    {"hung_network", {}, Kind::BlockingTask, slow},
    {"fast_task", {}, Kind::Task, fast},
    {"slow_write", {}, Kind::OrderedTask, slow},
    {"fast_write", {}, Kind::OrderedTask, fast},
    {"immediate", {{"text", ArgType::Text}}, Kind::Immediate, echo},
    {"throws", {}, Kind::Immediate, boom},
};

TEST(Dispatcher, UnknownNamesAreNotHandled) {
  AppServices app;
  Dispatcher d(app, kTestTable);
  Answers answers;
  for (const char* name : {"Immediate", "immediate ", "immed", ""})
    EXPECT_FALSE(d.dispatch({name, "{}", false, "main"}, answers.responder(name))) << name;
  EXPECT_TRUE(answers.order().empty());
}

TEST(Dispatcher, KindsAndAnswerOrder) {
  close_gate();
  AppServices app;
  Dispatcher d(app, kTestTable);
  Answers answers;
  ASSERT_TRUE(d.dispatch({"slow_task", "{}", false, "main"}, answers.responder("slow")));
  // A slow task does not hold up an immediate command: it answers inside the call.
  ASSERT_TRUE(d.dispatch({"immediate", R"({"text":"hi"})", false, "main"}, answers.responder("immediate")));
  EXPECT_EQ(answers.order(), std::vector<std::string>{"immediate"});
  // Tasks answer in the order they end, not the order they were called.
  ASSERT_TRUE(d.dispatch({"fast_task", "{}", false, "main"}, answers.responder("fast")));
  answers.wait_for(2);
  g_release.set_value();
  answers.wait_for(3);
  EXPECT_EQ(answers.order(), (std::vector<std::string>{"immediate", "fast", "slow"}));
  EXPECT_EQ(*answers.result("immediate"), "\"hi\"");
  EXPECT_EQ(*answers.result("slow"), "\"slow\"");
}

TEST(Dispatcher, OrderedTasksLeaveTheCallerAtOnceAndAnswerInTheOrderCalled) {
  close_gate();
  AppServices app;
  Dispatcher d(app, kTestTable);
  Answers answers;
  ASSERT_TRUE(d.dispatch({"slow_write", "{}", false, "main"}, answers.responder("slow write")));
  ASSERT_TRUE(d.dispatch({"fast_write", "{}", false, "main"}, answers.responder("fast write")));
  ASSERT_TRUE(d.dispatch({"immediate", R"({"text":"hi"})", false, "main"}, answers.responder("immediate")));
  // A plain task still runs beside a write that waits.
  ASSERT_TRUE(d.dispatch({"fast_task", "{}", false, "main"}, answers.responder("fast")));
  answers.wait_for(2);
  EXPECT_EQ(answers.order(), (std::vector<std::string>{"immediate", "fast"}));
  g_release.set_value();
  answers.wait_for(4);
  EXPECT_EQ(answers.order(), (std::vector<std::string>{"immediate", "fast", "slow write", "fast write"}));
}

TEST(Dispatcher, HungNetworkCallsLeaveTheTaskPoolFree) {
  close_gate();
  AppServices app;
  Dispatcher d(app, kTestTable);
  Answers answers;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.dispatch({"hung_network", "{}", false, "main"}, answers.responder("hung")));
  ASSERT_TRUE(d.dispatch({"fast_task", "{}", false, "main"}, answers.responder("fast")));
  answers.wait_for(1);
  EXPECT_EQ(answers.order(), std::vector<std::string>{"fast"});
  g_release.set_value();
  answers.wait_for(5);
}

// Past its threads the blocking pool refuses at once rather than queueing a
// call behind peers that hang; a thread that answers takes calls again.
TEST(Dispatcher, ABlockingCallPastTheBoundIsRefusedAtOnce) {
  close_gate();
  AppServices app;
  Dispatcher d(app, kTestTable, 4, 2);
  Answers answers;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(d.dispatch({"hung_network", "{}", false, "main"}, answers.responder("hung")));
  ASSERT_TRUE(d.dispatch({"hung_network", "{}", false, "main"}, answers.responder("refused")));
  ASSERT_EQ(answers.order(), std::vector<std::string>{"refused"});
  EXPECT_EQ(answers.result("refused").error(), kNetworkBusy);
  g_release.set_value();
  answers.wait_for(3);
  ASSERT_TRUE(d.dispatch({"hung_network", "{}", false, "main"}, answers.responder("again")));
  answers.wait_for(4);
  EXPECT_EQ(*answers.result("again"), "\"slow\"");
}

TEST(Dispatcher, RejectionsAndStrayExceptionsAnswerOnce) {
  AppServices app;
  Dispatcher d(app, kTestTable);
  Answers answers;
  ASSERT_TRUE(d.dispatch({"immediate", R"({"text":1})", false, "main"}, answers.responder("bad")));
  ASSERT_TRUE(d.dispatch({"immediate", "not json", false, "main"}, answers.responder("garbage")));
  ASSERT_TRUE(d.dispatch({"throws", "{}", false, "main"}, answers.responder("throws")));
  EXPECT_EQ(answers.result("bad").error(),
            "invalid args `text` for command `immediate`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(answers.result("garbage").error(),
            "invalid args for command `immediate`: the argument text is not valid JSON (invalid literal at byte 2)");
  EXPECT_EQ(answers.result("throws").error(), "library failure");
  EXPECT_EQ(answers.order().size(), 3u);
}

TEST(CommandTable, HoldsTheSeventyOneCommandsOnce) {
  auto table = command_table();
  EXPECT_EQ(table.size(), 71u);
  std::set<std::string_view> names;
  for (const auto& spec : table) EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
}

// Each row's own kind: every command not named here runs on the main thread.
TEST(CommandTable, EachRowRunsWhereItsWorkBelongs) {
  const std::map<std::string_view, Kind> off_the_main_thread = {
      // Reading a song decodes its whole cover and a save may rewrite
      // hundreds of songs; the Picard search, dialog and pauses would hold
      // the window; the listing of the DJ library, existence checks and
      // window creation are long enough to show.
      {"dv_library", Kind::Task},
      {"exists", Kind::Task},
      {"lyrics_popout", Kind::Task},
      {"manual_open", Kind::Task},
      {"picard_found", Kind::Task},
      {"picard_locate", Kind::Task},
      {"picard_open", Kind::Task},
      // The playlist's HTML export waits for the disk's flush.
      {"save_html_playlist", Kind::Task},
      {"tag_read", Kind::Task},
      {"tag_save", Kind::Task},
      // Every command that may wait on a peer runs apart from the quick
      // tasks; closing and quitting run on the main thread, behind nothing.
      {"check_update", Kind::BlockingTask},
      {"install_update", Kind::BlockingTask},
      {"library", Kind::BlockingTask},
      {"lyrics_fetch", Kind::BlockingTask},
      {"net_find", Kind::BlockingTask},
      {"net_join", Kind::BlockingTask},
      {"net_rev", Kind::BlockingTask},
      {"plays", Kind::BlockingTask},
      // The settings' save waits for the disk's flush, seconds on a busy
      // machine; an older save must never land after a newer one, nor a
      // save's pieces after the save.
      {"save_settings", Kind::OrderedTask},
      {"settings_text_add", Kind::OrderedTask},
      {"settings_text_keep", Kind::OrderedTask},
  };
  for (const auto& spec : command_table()) {
    const auto it = off_the_main_thread.find(spec.name);
    EXPECT_EQ(spec.kind, it == off_the_main_thread.end() ? Kind::Immediate : it->second) << spec.name;
  }
}

}  // namespace
