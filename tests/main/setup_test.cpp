#include "main/setup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "diag/diag_log.hpp"
#include "diag/watchdog.hpp"
#include "ownlib/watcher.hpp"
#include "support/env_var.hpp"
#include "support/temp_folder.hpp"

namespace velmo::main {
namespace {

namespace fs = std::filesystem;

// Records the desktop steps in order and lets a test look at the files at
// each of them.
class RecordingHost : public SetupHost {
 public:
  void start_watchdog() override { step("start_watchdog"); }
  Status build_tray() override {
    step("build_tray");
    if (tray_error) return fail(*tray_error);
    return {};
  }
  void install_thumb_buttons() override { step("install_thumb_buttons"); }
  void start_splash_fallback() override { step("start_splash_fallback"); }
  void set_window_icons() override { step("set_window_icons"); }
  void start_registration(const fs::path& data_dir) override { step("start_registration " + data_dir.filename().string()); }
  void add_media_route(std::string name, media::MediaRoute) override { media_routes.push_back(std::move(name)); }

  std::vector<std::string> steps;
  std::vector<std::string> media_routes;
  std::optional<std::string> tray_error;
  std::function<void(const std::string&)> on_step = [](const std::string&) {};

 private:
  void step(const std::string& name) {
    steps.push_back(name);
    on_step(name);
  }
};

using test_support::read_file;

fs::perms mode(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override { diag::set_log_dir(std::nullopt); }
  void TearDown() override { diag::set_log_dir(std::nullopt); }
  fs::path data() const { return base_.path() / "com.velmo.player"; }
  fs::path todays_log() const { return data() / "logs" / diag::log_file_name(diag::Clock::now()); }

  test_support::TempFolder base_;
  test_support::EnvVar xdg_{"XDG_DATA_HOME", base_.path().c_str()};
  test_support::EnvVar home_{"HOME"};
  command::AppServices app;
  ManagedStates states;
};

TEST_F(SetupTest, StepsRunInOrderAfterTheLogIsReady) {
  // A week-old log is gone before the banner, which is the run's first line.
  const auto logs = data() / "logs";
  fs::create_directories(logs / "old-folder");
  std::ofstream(logs / "log-2000-01-01.txt") << "old\n";
  fs::last_write_time(logs / "log-2000-01-01.txt", fs::file_time_type::clock::now() - std::chrono::days(8));
  fs::last_write_time(logs / "old-folder", fs::file_time_type::clock::now() - std::chrono::days(30));

  RecordingHost host;
  bool checked_watchdog = false, checked_splash = false;
  host.on_step = [&](const std::string& step) {
    if (step == "start_watchdog") {
      const std::string log = read_file(todays_log());
      EXPECT_EQ(log.substr(13), "=== velmo " VELMO_VERSION " started\n");
      EXPECT_FALSE(fs::exists(logs / "log-2000-01-01.txt"));
      EXPECT_GT(diag::heartbeat_ms() + 5000, diag::unix_ms_now());  // stamped just before
      checked_watchdog = true;
    }
    if (step == "start_splash_fallback") {
      EXPECT_EQ(mode(data()), fs::perms::owner_all);  // the data folder is ready first
      checked_splash = true;
    }
  };

  ASSERT_TRUE(setup_app(host, app, states));
  EXPECT_EQ(host.steps, (std::vector<std::string>{"start_watchdog", "build_tray", "install_thumb_buttons",
                                                  "start_splash_fallback", "set_window_icons",
                                                  "start_registration com.velmo.player"}));
  EXPECT_TRUE(checked_watchdog && checked_splash);
  EXPECT_TRUE(fs::is_directory(logs / "old-folder"));
  EXPECT_EQ(diag::log_dir(), logs);
}

TEST_F(SetupTest, ATrayFailureEndsSetupBeforeTheDataFolderIsPrepared) {
  RecordingHost host;
  host.tray_error = "no tray host";
  const auto result = setup_app(host, app, states);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no tray host");
  EXPECT_EQ(host.steps, (std::vector<std::string>{"start_watchdog", "build_tray"}));
  // Only the log folder and its banner exist: the data folder was never
  // made private, so step 5 did not run.
  EXPECT_NE(read_file(todays_log()).find("=== velmo " VELMO_VERSION " started"), std::string::npos);
  EXPECT_NE(mode(data()), fs::perms::owner_all);
}

// A database that cannot be read is named in the log with its error and left
// exactly as it was; setup goes on.
TEST_F(SetupTest, UnreadableDatabasesAreLoggedAndLeftAsTheyAre) {
  fs::create_directories(data());
  const std::string junk(4096, 'x');
  for (const char* name : {"velmo.db", "library.db"}) std::ofstream(data() / name) << junk;

  RecordingHost host;
  ASSERT_TRUE(setup_app(host, app, states));

  const std::string log = read_file(todays_log());
  for (const char* name : {"velmo.db", "library.db"}) {
    EXPECT_NE(log.find((data() / name).native() + ": file is not a database"), std::string::npos) << log;
    EXPECT_EQ(read_file(data() / name), junk) << name;
  }
}

// Without a data folder there is no log for the run, the desktop steps still
// run, and the working folder that stands in is left as it was.
TEST_F(SetupTest, WithoutADataFolderThereIsNoLogAndTheWorkingFolderIsUntouched) {
  setenv("XDG_DATA_HOME", "relative", 1);
  unsetenv("HOME");
  const fs::path before = fs::current_path();
  fs::create_directories(base_.path() / "cwd");
  fs::permissions(base_.path() / "cwd", fs::perms(0755));
  fs::current_path(base_.path() / "cwd");

  RecordingHost host;
  const auto result = setup_app(host, app, states);
  fs::current_path(before);

  ASSERT_TRUE(result);
  EXPECT_EQ(host.steps.back(), "start_registration .");  // with the working folder
  EXPECT_FALSE(diag::log_dir());
  EXPECT_FALSE(fs::exists(base_.path() / "cwd" / "logs"));
  EXPECT_EQ(mode(base_.path() / "cwd"), fs::perms(0755));
}

// The watcher stamps the DJ database under the same base as the data folder.
TEST_F(SetupTest, StartsTheLibraryWatcherOnTheDjDatabase) {
  RecordingHost host;
  ASSERT_TRUE(setup_app(host, app, states));
  EXPECT_EQ(ownlib::watched_db_path().get(), base_.path() / "com.dravik.dj" / "library.db");
  EXPECT_TRUE(ownlib::lib_watch_text().ends_with("|-|-"));
}

// The music-server client is registered, its file written, and a loopback
// override of its destinations noted once in the log; any other is refused.
TEST_F(SetupTest, StartsTheMusicServerClientWithTheTestOverride) {
  struct Case {
    const char* value;
    const char* line;
    std::vector<std::string> destinations;
  };
  const Case cases[] = {
      {"127.0.0.1:9", "VELMO_TEST_NET: music-server discovery goes to 127.0.0.1:9 only", {"127.0.0.1"}},
      // Refused, empty included: discovery goes to a closed loopback port.
      {"10.0.0.1:9",
       "VELMO_TEST_NET refused: only 127.0.0.1:{port} is accepted; music-server discovery goes to 127.0.0.1:9 only",
       {"127.0.0.1"}},
      {"", "VELMO_TEST_NET refused", {"127.0.0.1"}},
  };
  for (const auto& [value, line, destinations] : cases) {
    test_support::EnvVar net("VELMO_TEST_NET", value);
    RecordingHost host;
    ManagedStates fresh;
    ASSERT_TRUE(setup_app(host, app, fresh));
    ASSERT_TRUE(fresh.server);
    EXPECT_EQ(app.server, fresh.server.get());
    EXPECT_TRUE(fs::exists(data() / "net.json"));
    EXPECT_NE(read_file(todays_log()).find(line), std::string::npos) << value;
    EXPECT_EQ(fresh.server->options().discovery.destinations, destinations);
    EXPECT_EQ(host.media_routes, (std::vector<std::string>{"s", "c"}));
  }
}

}  // namespace
}  // namespace velmo::main
