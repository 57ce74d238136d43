#include "store/settings_file.hpp"
#include "store/settings_saves.hpp"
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

namespace velmo::store {
namespace {

using SettingsInPieces = testing::DataHome;

// A save writes what its window gathered, then its own text; stretches are
// kept only from the last text written, and anything amiss drops the
// window's pieces so that no half-gathered text is ever written.
TEST_F(SettingsInPieces, PiecesAreWrittenInOrderAndOnlyFromTheLastSave) {
  std::filesystem::create_directories(data());
  SettingsSaves saves(data());
  EXPECT_FALSE(saves.keep("main", 0, 0, 0));  // nothing written yet
  EXPECT_EQ(saves.add("main", "[1,2,").value_or(0), 5u);
  EXPECT_EQ(saves.add("lyrics", "other window").value_or(0), 12u);
  EXPECT_EQ(saves.add("main", "3]").value_or(0), 7u);
  EXPECT_EQ(saves.save("main", ",{}").value_or(0), 1u);
  EXPECT_EQ(load_settings(data()), "[1,2,3],{}");

  ASSERT_TRUE(saves.keep("main", 0, 7, 1));
  EXPECT_EQ(saves.save("main", "!").value_or(0), 2u);
  EXPECT_EQ(load_settings(data()), "[1,2,3]!");

  // Ranges past the text's end or turned round, and numbers of an older
  // save or of none made yet.
  struct Keep {
    uint64_t from, to;
    int of_from_last;
  };
  uint64_t last = 2;
  for (const Keep k : {Keep{0, 9, 0}, Keep{5, 4, 0}, Keep{0, 1, -1}, Keep{0, 1, 1}}) {
    ASSERT_TRUE(saves.add("main", "gathered"));
    EXPECT_EQ(saves.keep("main", k.from, k.to, last + k.of_from_last).error(),
              "The settings saved before have changed since - the whole text must be sent again")
        << k.from << "-" << k.to << " of " << k.of_from_last;
    ASSERT_TRUE(saves.save("main", "x"));
    EXPECT_EQ(load_settings(data()), "x");  // the dropped pieces are not written
    last = saves.save("main", "[1,2,3]!").value_or(0);
  }
  EXPECT_EQ(last, 10u);
}

// Pieces past the size a save may have are dropped at once; a write that
// fails leaves the last text written the one stretches are kept from.
TEST_F(SettingsInPieces, OversizedPiecesAndFailedWritesLeaveTheLastSave) {
  std::filesystem::create_directories(data());
  SettingsSaves saves(data());
  ASSERT_EQ(saves.save("main", "[kept]").value_or(0), 1u);
  ASSERT_TRUE(saves.add("main", std::string(kSettingsTextLimit - 1, 'a')));
  EXPECT_EQ(saves.add("main", "bb").error(), settings_too_large());
  EXPECT_EQ(saves.save("main", "{}").value_or(0), 2u);  // only its own text
  EXPECT_EQ(load_settings(data()), "{}");

  std::filesystem::rename(data(), data().string() + ".away");
  ASSERT_TRUE(saves.keep("main", 0, 2, 2));
  EXPECT_FALSE(saves.save("main", "lost"));
  std::filesystem::rename(data().string() + ".away", data());
  ASSERT_TRUE(saves.keep("main", 0, 2, 2));
  EXPECT_EQ(saves.save("main", "").value_or(0), 3u);
  EXPECT_EQ(load_settings(data()), "{}");
}

}  // namespace
}  // namespace velmo::store
