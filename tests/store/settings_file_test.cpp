#include "store/settings_file.hpp"
#include "util/file_text.hpp"
#include "support.hpp"

namespace velmo::store {
namespace {

using test_support::read_file;
using test_support::write_file;
using SettingsFile = testing::DataHome;

TEST_F(SettingsFile, TextIsStoredAndHandedBackUnchanged) {
  std::filesystem::create_directories(data());
  EXPECT_EQ(load_settings(data()), "");  // first start

  // Any text, JSON or not; a shorter text replaces a longer one whole.
  for (const std::string text : {R"({"volume": 80, "skin": "Base"})", "hello", "  é\n", ""}) {
    ASSERT_TRUE(save_settings(data(), text));
    EXPECT_EQ(load_settings(data()), text);
    EXPECT_EQ(read_file(data() / "settings.json"), text);
  }
}

// One size limit for both ways: the largest text that saves loads back, and
// one byte more is refused with the previous file left as it was.
TEST_F(SettingsFile, ATextTooLargeToLoadIsNotSaved) {
  std::filesystem::create_directories(data());
  const std::string largest(kSettingsTextLimit, 'a');
  ASSERT_TRUE(save_settings(data(), largest));
  EXPECT_EQ(load_settings(data()).size(), largest.size());

  ASSERT_TRUE(save_settings(data(), "{\"skin\":\"Base\"}"));
  const auto refused = save_settings(data(), largest + "a");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The settings are larger than 32 MiB and were not saved - the previous settings are kept");
  EXPECT_EQ(load_settings(data()), "{\"skin\":\"Base\"}");
  EXPECT_EQ(testing::names_in(data()), (std::set<std::string>{"settings.json"}));
}

TEST_F(SettingsFile, StaleTemporaryIsOverwrittenAndMovedIntoPlace) {
  write_file(data() / "settings.json.tmp", "half of an old save that failed");
  write_file(data() / "settings.json", "old");
  ASSERT_TRUE(save_settings(data(), "new"));
  EXPECT_EQ(load_settings(data()), "new");
  EXPECT_EQ(testing::names_in(data()), (std::set<std::string>{"settings.json"}));
}

TEST_F(SettingsFile, UnreadableFileLoadsAsEmpty) {
  write_file(data() / "settings.json", "\xff\xfe{}");
  EXPECT_EQ(load_settings(data()), "");
  EXPECT_EQ(read_file(data() / "settings.json"), "\xff\xfe{}");  // kept until the next save

  std::filesystem::remove(data() / "settings.json");
  std::filesystem::create_directories(data() / "settings.json");
  EXPECT_EQ(load_settings(data()), "");
}

TEST_F(SettingsFile, MissingDataFolderFailsWithTheSystemsText) {
  auto saved = save_settings(data(), "{}");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(load_settings(data()), "");
}

TEST_F(SettingsFile, FailedRenameIsReported) {
  // A folder holding a file cannot be replaced by the renamed temporary.
  write_file(data() / "settings.json" / "inside", "x");
  auto saved = save_settings(data(), "new");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_file(data() / "settings.json" / "inside"), "x");
}

}  // namespace
}  // namespace velmo::store
