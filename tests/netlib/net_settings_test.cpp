/*
 * Runs the client's start against a temporary folder and checks what it makes of net.json and of
 * the saved play queue. The fixture keeps the folder and the client of the latest start, so a test
 * writes a file, starts, and then looks at the rewritten text and at the client's state. A start
 * without a new file reads what the earlier one left behind, which is how the identity is shown to
 * last. The wording of the reader's faults is checked by calling read_cfg directly, with no folder
 * or client.
 */
#include "netlib/net_settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "command/app_services.hpp"
#include "netlib/net_client.hpp"
#include "support/temp_folder.hpp"

namespace velmo::netlib {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

// Stops right before the identity's value; a test appends the masked identity and the closing
// brace.
constexpr const char* kDefaultsWith = "{\n  \"mode\": \"local\",\n  \"parent\": null,\n  \"cache_mb\": 1024,\n  \"my_id\": ";

// What a start leaves in net.json for the given file, with the identity
// (new when the file gave none) shown as "ID".
class NetStart : public ::testing::Test {
 protected:
  std::string start_with(const std::string& net_json) {
    folder_.write("net.json", net_json);
    return start();
  }
  // The assignment comes after netlib_start has returned, so on a second start the previous client
  // still exists while the new one reads the folder.
  std::string start() {
    command::AppServices app;
    client_ = netlib_start(app, folder_.path(), default_net_options());
    EXPECT_EQ(app.server, client_.get());
    // Masks just sixteen lower-case hex digits in quotes. A kept identity such as "ab" stays
    // visible, and one left empty would show as "".
    return std::regex_replace(read_file(folder_.path() / "net.json"), std::regex("\"[0-9a-f]{16}\""), "\"ID\"");
  }

  // Declared before the client, so that the client is destroyed first and the folder outlives it.
  test_support::TempFolder folder_;
  std::unique_ptr<NetClient> client_;
};

TEST_F(NetStart, BrokenFilesFallBackToTheDefaultsAsAWhole) {
  // The control for the loop below: a sound Parent without a token, which shows that the cases
  // fail by their faults and not by the object form.
  const std::string joined = R"("parent": {"ip": "10.0.0.5", "port": 5000, "name": "Den"})";
  // The numbers sit just outside their types: 18446744073709551616 is 2^64, one more than 64
  // unsigned bits hold, and port 65536 is one more than 16 bits hold.
  const char* broken[] = {
      "\xEF\xBB\xBF{}",                                        // a byte-order mark
      R"({"mode": "server", "mode": "server"})",               // a key given twice
      R"({"cache_mb": 1.0})",                                  // a fraction
      R"({"cache_mb": 1e3})",                                  // an exponent
      R"({"cache_mb": -1})",                                   // below the range
      R"({"cache_mb": 18446744073709551616})",                 // above it
      R"({"cache_mb": null})",                                 // null where a value must be
      R"({"parent": {"ip": "10.0.0.5", "port": 65536, "name": "Den"}})",
      R"({"parent": {"ip": "10.0.0.5", "port": 5000}})",       // a Parent without "name"
      R"({"parent": ["10.0.0.5", 5000]})",
      R"({"parent": ["10.0.0.5", 5000, "Den", "t", "x"]})",    // a fifth element
      R"({} {})",                                              // two values
      R"(["local", null, 1024, "id", "x"])",                   // a fifth element
      R"({"mode": 1})",
      R"({"mode": "server",})",                                // not strict JSON
      "{\"my_id\": \"\xFF\"}",                                 // not UTF-8
      "\"local\"",
      "",
  };
  for (const char* text : broken) {
    // The whole text is compared, so a sound field beside a faulty one must not survive: an array
    // with a fifth element loses its 1024 and its "id" alike.
    EXPECT_EQ(start_with(text), std::string(kDefaultsWith) + "\"ID\"\n}") << text;
    EXPECT_FALSE(client_->state().cfg_snapshot().parent) << text;
  }
  // The same server in a sound file is kept.
  EXPECT_NE(start_with("{" + joined + "}").find("\"Den\""), std::string::npos);
}

TEST_F(NetStart, SoundFilesAreRewrittenInTheOneLayout) {
  // Fields come out in one fixed order, whatever the order read. Port 0, the ip "1" and the
  // identity "ab" pass unchanged, while an empty identity counts as none and is replaced. The
  // literal is split after \xBC because a hex escape takes in the hex digits that follow it, and
  // the c of "che" is one.
  const std::pair<const char*, std::string> cases[] = {
      // Array forms, a missing token, and a mode in other letter case kept.
      {R"(["Server", ["10.0.0.5", 5000, "Den"], 2048])",
       "{\n  \"mode\": \"Server\",\n  \"parent\": {\n    \"ip\": \"10.0.0.5\",\n    \"port\": 5000,\n"
       "    \"name\": \"Den\",\n    \"token\": \"\"\n  },\n  \"cache_mb\": 2048,\n  \"my_id\": \"ID\"\n}"},
      // Keys of no field go, at the top and inside "parent"; escapes and
      // non-ASCII text are written as the writer writes them.
      {" {\"x\": [1, {\"y\": null}], \"my_id\": \"ab\", \"parent\": {\"token\": \"t\\u0001\\\"\", \"z\": 1, "
       "\"name\": \"K\\u00fcche\\n\", \"port\": 0, \"ip\": \"1\"}, \"mode\": \"server\"}\r\n",
       "{\n  \"mode\": \"server\",\n  \"parent\": {\n    \"ip\": \"1\",\n    \"port\": 0,\n"
       "    \"name\": \"K\xC3\xBC" "che\\n\",\n    \"token\": \"t\\u0001\\\"\"\n  },\n  \"cache_mb\": 1024,\n"
       "  \"my_id\": \"ab\"\n}"},
      {"{}", std::string(kDefaultsWith) + "\"ID\"\n}"},
      {"[]", std::string(kDefaultsWith) + "\"ID\"\n}"},
      {R"({"my_id": ""})", std::string(kDefaultsWith) + "\"ID\"\n}"},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(start_with(text), written) << text;
}

TEST_F(NetStart, TheIdentityIsMadeOnceAndTheFileIsPrivate) {
  const std::string first = start();
  const std::string id = client_->state().cfg_snapshot().my_id;
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{16}"))) << id;
  EXPECT_EQ(first, std::string(kDefaultsWith) + "\"ID\"\n}");
  // Reads the file the first start wrote, so the same identity afterwards proves that it was saved
  // and read back.
  start();
  EXPECT_EQ(client_->state().cfg_snapshot().my_id, id);
  struct stat info {};
  ASSERT_EQ(::stat((folder_.path() / "net.json").c_str(), &info), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::is_directory(folder_.path() / "server-cache"));
}

TEST_F(NetStart, JoinedOnlyInServerModeWithAParent) {
  // The mode is compared with its letter case, so "Server" is kept in the file but doesn't count
  // as joined.
  const std::pair<const char*, bool> cases[] = {
      {R"({"mode": "server", "parent": ["1.2.3.4", 1, "Den"]})", true},
      {R"({"mode": "Server", "parent": ["1.2.3.4", 1, "Den"]})", false},
      {R"({"mode": "server", "parent": null})", false},
      {R"({"mode": "local", "parent": ["1.2.3.4", 1, "Den"]})", false},
  };
  for (const auto& [text, joined] : cases) {
    start_with(text);
    EXPECT_EQ(client_->server_mode_active(), joined) << text;
  }
  // The last case left a client in local mode that still has its Parent.
  EXPECT_EQ(client_->server_name(), "Den");  // whatever the mode
  start_with("{}");
  EXPECT_EQ(client_->server_name(), "");
}

TEST_F(NetStart, QueuedPlaysLoadOnlyFromAWellFormedFile) {
  // One bad element drops the whole queue, the sound ones before it too. INT64_MIN still loads,
  // but 9223372036854775808 is one more than INT64_MAX and is refused.
  const std::pair<const char*, std::vector<QueuedPlay>> cases[] = {
      {R"( [["a", 1], ["b", -9223372036854775808]] )", {{"a", 1}, {"b", INT64_MIN}}},
      {"[]", {}},
      {R"([["a", 1], ["b", 2, 3]])", {}},  // one element with three members
      {R"([["a", 1.5]])", {}},
      {R"([["a"]])", {}},
      {R"([{"path": "a", "ts": 1}])", {}},
      {R"([["a", 9223372036854775808]])", {}},
      {R"([["a", 1]] x)", {}},
  };
  for (const auto& [text, queue] : cases) {
    folder_.write("server-plays.json", text);
    start();
    EXPECT_EQ(client_->state().play_queue(), queue) << text;
    EXPECT_EQ(read_file(folder_.path() / "server-plays.json"), text);  // never rewritten at start
  }
}

TEST(CfgReader, FaultsSayWhatAndWhere) {
  // Columns count from 1. The repeated key is reported at its closing quote: two spaces and "mode"
  // in quotes end at column 8. A number is reported one character past its end: 1.0 fills columns
  // 14 to 16, and the fault says 17.
  const std::pair<const char*, std::string> cases[] = {
      {"{\n  \"mode\": \"a\",\n  \"mode\": \"b\"}", "duplicate field `mode` at line 3 column 8"},
      {R"({"parent": {"ip": "1", "port": 2}})", "missing field `name` at line 1 column 33"},
      {R"({"cache_mb": 1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 17"},
      {R"({"parent": {"ip": "1", "port": 65536, "name": "n"}})",
       "invalid value: integer `65536`, expected u16 at line 1 column 37"},
      {R"(["a", ["1", 2]])", "invalid length 2, expected struct Parent with 4 elements at line 1 column 14"},
      {"null", "invalid type: null, expected struct Cfg at line 1 column 4"},
      {"\xEF\xBB\xBF{}", "syntax error while parsing value - unexpected byte-order mark at line 1 column 1"},
      {"{} x", "syntax error while parsing value - invalid literal; last read: '{} x'; expected end of input at line 1 column 4"},
  };
  for (const auto& [text, fault] : cases) {
    auto cfg = read_cfg(text);
    // Has to stop the test here, since error() may be read only from a result without a value.
    ASSERT_FALSE(cfg) << text;
    EXPECT_EQ(cfg.error(), fault);
  }
}

}  // namespace
}  // namespace velmo::netlib
