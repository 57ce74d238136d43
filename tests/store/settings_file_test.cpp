#include "store/settings_file.hpp"
#include "store/settings_saves.hpp"
#include "store/store.hpp"
#include "util/file_text.hpp"
#include "support.hpp"

namespace velmo::store {
namespace {

using test_support::read_file;
using test_support::write_file;
using SettingsFile = testing::DataHome;

// A JSON object of exactly `size` bytes.
std::string object_of_size(size_t size) { return "{\"a\":\"" + std::string(size - 8, 'a') + "\"}"; }

TEST_F(SettingsFile, TextIsStoredAndHandedBackUnchanged) {
  std::filesystem::create_directories(data());
  EXPECT_EQ(load_settings(data()), "");  // first start

  // Byte for byte, blanks around it included; a shorter text replaces a
  // longer one whole.
  for (const std::string text : {R"({"volume": 80, "skin": "Base"})", " {\"é\":\"\\n\"}\n", "{}"}) {
    ASSERT_TRUE(save_settings(data(), text));
    EXPECT_EQ(load_settings(data()), text);
    EXPECT_EQ(read_file(data() / "settings.json"), text);
  }
}

// Only a text the next start can read back is written: anything else would
// start the player on its defaults, and their first save would replace
// everything the user had.
TEST_F(SettingsFile, OnlyOneJsonObjectIsSaved) {
  std::filesystem::create_directories(data());
  ASSERT_TRUE(save_settings(data(), R"({"skin":"Base"})"));
  struct Refused {
    std::string text, why;
  };
  for (const auto& [text, why] : std::vector<Refused>{
           {"{\"t\":\"Caf\xe9\"}", "it is not UTF-8"},
           {R"({"playlist":[{"p":"/m/a.mp3"}{"v":4})",
            "it is not JSON: syntax error while parsing array - unexpected '{'; expected ']' at line 1 column 30"},
           {R"({"v":4,)", "it is not JSON: syntax error while parsing object key - unexpected end of input; expected "
                          "string literal at line 1 column 8"},
           {"{} {}", "it is not JSON: syntax error while parsing value - unexpected '{'; expected end of input at "
                     "line 1 column 4"},
           {"\xEF\xBB\xBF{}", "it is not JSON: syntax error while parsing value - unexpected byte-order mark at line "
                              "1 column 1"},
           {"[1,2]", "it is not one JSON object"},
           {"hello", "it is not JSON: syntax error while parsing value - invalid literal; last read: 'h' at line 1 "
                     "column 1"},
           {"", "it is not JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                "literal at line 1 column 1"},
       }) {
    const auto refused = save_settings(data(), text);
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error(), "The settings were not saved because " + why + " - the previous settings are kept");
    EXPECT_EQ(load_settings(data()), R"({"skin":"Base"})");
    EXPECT_EQ(testing::names_in(data()), (std::set<std::string>{"settings.json"}));
  }
}

// One size limit for both ways: the largest text that saves loads back, and
// one byte more is refused with the previous file left as it was.
TEST_F(SettingsFile, ATextTooLargeToLoadIsNotSaved) {
  std::filesystem::create_directories(data());
  const std::string largest = object_of_size(kSettingsTextLimit);
  ASSERT_TRUE(save_settings(data(), largest));
  EXPECT_EQ(load_settings(data()).size(), largest.size());

  ASSERT_TRUE(save_settings(data(), "{\"skin\":\"Base\"}"));
  const auto refused = save_settings(data(), object_of_size(kSettingsTextLimit + 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The settings are larger than 32 MiB and were not saved - the previous settings are kept");
  EXPECT_EQ(load_settings(data()), "{\"skin\":\"Base\"}");
  EXPECT_EQ(testing::names_in(data()), (std::set<std::string>{"settings.json"}));
}

TEST_F(SettingsFile, StaleTemporaryIsOverwrittenAndMovedIntoPlace) {
  write_file(data() / "settings.json.tmp", "half of an old save that failed");
  write_file(data() / "settings.json", "{}");
  ASSERT_TRUE(save_settings(data(), "{\"new\":1}"));
  EXPECT_EQ(load_settings(data()), "{\"new\":1}");
  EXPECT_EQ(testing::names_in(data()), (std::set<std::string>{"settings.json"}));
}

TEST_F(SettingsFile, UnreadableFileLoadsAsEmpty) {
  write_file(data() / "settings.json", "\xff\xfe{}");
  EXPECT_EQ(load_settings(data()), "");
  EXPECT_EQ(read_file(data() / "settings.json"), "\xff\xfe{}");

  std::filesystem::remove(data() / "settings.json");
  std::filesystem::create_directories(data() / "settings.json");
  EXPECT_EQ(load_settings(data()), "");
}

// At start a file the page could not read is moved aside before any save
// could replace it, under a dated name that never covers an earlier one.
TEST_F(SettingsFile, AnUnreadableFileIsKeptAsideAtStart) {
  using namespace std::chrono;
  const auto day = sys_days{2026y / March / 4} + 23h;
  const std::string aside = "settings.json.unreadable-2026-03-04";
  const std::vector<std::string> unreadable = {
      R"({"v":4,"skin":"vel:ember","playlist":[{"p":"/m/a.mp3"},{"p":"/m/b)",  // cut short
      "{\"playlist\":[{\"p\":\"/m/Caf\xe9.mp3\"}]}",                             // one Latin-1 byte
      object_of_size(kSettingsTextLimit + 1),                                   // over the size limit
      "[{\"v\":4}]",                                                            // not an object
  };
  std::set<std::string> names;
  for (size_t i = 0; i < unreadable.size(); ++i) {
    write_file(data() / "settings.json", unreadable[i]);
    const std::string name = i == 0 ? aside : aside + "-" + std::to_string(i + 1);
    EXPECT_EQ(keep_unreadable_settings_aside(data(), day), data() / name);
    names.insert(name);
    EXPECT_EQ(testing::names_in(data()), names);
    EXPECT_EQ(read_file(data() / name), unreadable[i]) << name;
  }
  for (size_t i = 0; i < unreadable.size(); ++i) {
    EXPECT_EQ(read_file(data() / (i == 0 ? aside : aside + "-" + std::to_string(i + 1))), unreadable[i]);
  }

  // Nothing to keep: no file, an empty one, readable settings.
  std::filesystem::remove_all(data());
  std::filesystem::create_directories(data());
  EXPECT_EQ(keep_unreadable_settings_aside(data(), day), std::nullopt);
  for (const std::string text : {"", " {\"v\":4}\n"}) {
    write_file(data() / "settings.json", text);
    EXPECT_EQ(keep_unreadable_settings_aside(data(), day), std::nullopt);
    EXPECT_EQ(testing::names_in(data()), (std::set<std::string>{"settings.json"}));
  }
}

// The store keeps the file aside as it opens, and says where it went.
TEST_F(SettingsFile, OpeningTheStoreKeepsAnUnreadableFileAside) {
  EXPECT_EQ(open_store_db(data())->settings_kept_aside(), std::nullopt);
  write_file(data() / "settings.json", "{\"v\":4,");
  const auto store = open_store_db(data());
  ASSERT_TRUE(store->settings_kept_aside());
  EXPECT_EQ(read_file(*store->settings_kept_aside()), "{\"v\":4,");
  EXPECT_FALSE(std::filesystem::exists(data() / "settings.json"));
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
  auto saved = save_settings(data(), "{}");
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
  EXPECT_EQ(saves.add("main", "{\"a\":[1,2,").value_or(0), 10u);
  EXPECT_EQ(saves.add("lyrics", "other window").value_or(0), 12u);
  EXPECT_EQ(saves.add("main", "3]").value_or(0), 12u);
  EXPECT_EQ(saves.save("main", ",\"b\":{}}").value_or(0), 1u);
  EXPECT_EQ(load_settings(data()), "{\"a\":[1,2,3],\"b\":{}}");

  ASSERT_TRUE(saves.keep("main", 0, 12, 1));
  EXPECT_EQ(saves.save("main", "}").value_or(0), 2u);
  EXPECT_EQ(load_settings(data()), "{\"a\":[1,2,3]}");

  // Ranges past the text's end or turned round, and numbers of an older
  // save or of none made yet.
  struct Keep {
    uint64_t from, to;
    int of_from_last;
  };
  uint64_t last = 2;
  for (const Keep k : {Keep{0, 14, 0}, Keep{5, 4, 0}, Keep{0, 1, -1}, Keep{0, 1, 1}}) {
    ASSERT_TRUE(saves.add("main", "gathered"));
    EXPECT_EQ(saves.keep("main", k.from, k.to, last + k.of_from_last).error(),
              "The settings saved before have changed since - the whole text must be sent again")
        << k.from << "-" << k.to << " of " << k.of_from_last;
    ASSERT_TRUE(saves.save("main", "{}"));
    EXPECT_EQ(load_settings(data()), "{}");  // the dropped pieces are not written
    last = saves.save("main", "{\"a\":[1,2,3]}").value_or(0);
  }
  EXPECT_EQ(last, 10u);
}

// A page whose web process ended, or that was loaded again, never sends the
// rest of its pieces: they are dropped, and the new page's save is written
// as it was sent, not behind them.
TEST_F(SettingsInPieces, APageThatIsGoneLeavesNoPiecesBehind) {
  std::filesystem::create_directories(data());
  SettingsSaves saves(data());
  ASSERT_TRUE(saves.save("main", R"({"v":4,"playlist":[]})"));
  ASSERT_TRUE(saves.add("main", R"({"playlist":[{"p":"/m/a.mp3"})"));
  ASSERT_TRUE(saves.add("lyrics", R"({"lyr":)"));
  saves.forget("main");
  EXPECT_EQ(saves.save("main", R"({"v":4,"volume":50})").value_or(0), 2u);
  EXPECT_EQ(load_settings(data()), R"({"v":4,"volume":50})");
  // Another window's pieces stay.
  EXPECT_EQ(saves.save("lyrics", "{}}").value_or(0), 3u);
  EXPECT_EQ(load_settings(data()), R"({"lyr":{}})");
}

// A stretch must begin and end between characters: the file is always UTF-8.
TEST_F(SettingsInPieces, AStretchEndingInsideACharacterIsRefused) {
  std::filesystem::create_directories(data());
  SettingsSaves saves(data());
  uint64_t n = saves.save("main", "{\"t\":\"é\"}").value_or(0);  // é is bytes 6 and 7
  for (const auto& [from, to] : {std::pair<uint64_t, uint64_t>{0, 7}, {7, 10}}) {
    ASSERT_TRUE(saves.add("main", "gathered"));
    EXPECT_EQ(saves.keep("main", from, to, n).error(),
              "That stretch of the settings saved before cuts a character in two - the whole text must be sent "
              "again")
        << from << "-" << to;
    ASSERT_TRUE(saves.save("main", "{}"));  // only its own text
    EXPECT_EQ(load_settings(data()), "{}");
    n = saves.save("main", "{\"t\":\"é\"}").value_or(0);
  }
  ASSERT_TRUE(saves.keep("main", 0, 8, n));
  ASSERT_TRUE(saves.save("main", "\"}"));
  EXPECT_EQ(load_settings(data()), "{\"t\":\"é\"}");
}

// The gathered text is written only when the whole is one JSON object in
// UTF-8; otherwise the file keeps the last good save and the pieces go.
TEST_F(SettingsInPieces, AGatheredTextThatIsNoJsonObjectIsRefused) {
  std::filesystem::create_directories(data());
  SettingsSaves saves(data());
  ASSERT_TRUE(saves.save("main", R"({"skin":"vel:ember"})"));
  for (const auto& [piece, tail] : std::vector<std::pair<std::string, std::string>>{
           {"{\"t\":\"Caf\xe9", "\"}"},
           {R"({"playlist":[{"p":"/m/a.mp3"})", R"({"v":4,"volume":50})"},
           {"[1,", "2]"},
       }) {
    ASSERT_TRUE(saves.add("main", piece));
    const auto refused = saves.save("main", tail);
    ASSERT_FALSE(refused) << piece << tail;
    EXPECT_TRUE(refused.error().starts_with("The settings were not saved because it is not")) << refused.error();
    EXPECT_EQ(load_settings(data()), R"({"skin":"vel:ember"})");
  }
  // Stretches are still kept from the last text written.
  ASSERT_TRUE(saves.keep("main", 0, 19, 1));
  EXPECT_EQ(saves.save("main", ",\"v\":4}").value_or(0), 2u);
  EXPECT_EQ(load_settings(data()), R"({"skin":"vel:ember","v":4})");
}

// Pieces past the size a save may have are dropped at once; a write that
// fails leaves the last text written the one stretches are kept from.
TEST_F(SettingsInPieces, OversizedPiecesAndFailedWritesLeaveTheLastSave) {
  std::filesystem::create_directories(data());
  SettingsSaves saves(data());
  ASSERT_EQ(saves.save("main", "{\"kept\":1}").value_or(0), 1u);
  ASSERT_TRUE(saves.add("main", std::string(kSettingsTextLimit - 1, 'a')));
  EXPECT_EQ(saves.add("main", "bb").error(), settings_too_large());
  EXPECT_EQ(saves.save("main", "{}").value_or(0), 2u);  // only its own text
  EXPECT_EQ(load_settings(data()), "{}");

  std::filesystem::rename(data(), data().string() + ".away");
  ASSERT_TRUE(saves.keep("main", 0, 2, 2));
  EXPECT_FALSE(saves.save("main", ""));
  std::filesystem::rename(data().string() + ".away", data());
  ASSERT_TRUE(saves.keep("main", 0, 2, 2));
  EXPECT_EQ(saves.save("main", "").value_or(0), 3u);
  EXPECT_EQ(load_settings(data()), "{}");
}

}  // namespace
}  // namespace velmo::store
