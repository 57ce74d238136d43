/*
 * Exercises pl_save, pl_load and pl_list on the fixture's playlists folder, where a playlist is
 * one file named after its sanitised name plus ".json". Saving checks the name, the JSON and the
 * size before it replaces anything, so each refusal is followed by a look at the earlier file.
 * Loading applies the same character replacement but not the length cut, and reports why a file
 * cannot be read. Several tests place files directly, to reach states that pl_save would not
 * produce.
 */
#include "store/playlists.hpp"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <fstream>

#include "support.hpp"
#include "util/file_text.hpp"

namespace velmo::store {
namespace {

using testing::names_in;
using test_support::read_file;
using test_support::write_file;
using Playlists = testing::DataHome;

// The front end decides whether saving would write over a saved playlist by
// the same rule; both read this one table.
TEST_F(Playlists, StoredNamesFollowTheSharedTable) {
  std::ifstream file(VELMO_FIXTURES "/playlist-names.json");
  const auto table = nlohmann::json::parse(file);
  // An empty table would let the loop below pass without checking a single name.
  ASSERT_GT(table["cases"].size(), 0u);
  for (const auto& c : table["cases"]) {
    const auto typed = c[0].get<std::string>();
    const auto stored = c[1].get<std::string>();
    // The data is valid JSON, so only the name can be the reason for a refusal.
    auto saved = pl_save(typed, "[]");
    if (stored.empty()) {
      ASSERT_FALSE(saved) << typed;
      EXPECT_EQ(saved.error(), "type a name first");
      continue;
    }
    ASSERT_TRUE(saved) << typed << ": " << saved.error();
    EXPECT_EQ(*saved, stored) << typed;
  }
}

TEST_F(Playlists, ListShowsJsonEntriesSortedAndOpensNoFile) {
  for (const char* name : {"b.json", "A.json", "c.JSON", ".json", "x.y.json", "notes.txt", "Zed.json", "_mix.json"})
    write_file(playlists() / name, "not even JSON");
  std::filesystem::create_directories(playlists() / "d.json");
  // The extension must be exactly ".json" with a name before it, which drops c.JSON and .json, and
  // only that last part is removed from x.y.json. The folder d.json is listed because entries are
  // not examined. The order ignores case by comparing lower-case letters: '_' sorts before 'a',
  // though it would come after 'A'.
  EXPECT_EQ(pl_list(), (std::vector<std::string>{"_mix", "A", "b", "d", "x.y", "Zed"}));
}

TEST_F(Playlists, ListCreatesAMissingFolder) {
  EXPECT_TRUE(pl_list().empty());
  EXPECT_TRUE(std::filesystem::is_directory(playlists()));
}

TEST_F(Playlists, SaveStoresUnderTheSanitisedNameAndLoadReturnsTheSameBytes) {
  const std::string seventy_five(75, 'x');
  // 60 letters of four bytes each: the longest name a playlist can have,
  // whose file name (245 bytes) still fits where a longer temporary would not.
  std::string four_byte_letters;
  for (int i = 0; i < 60; ++i) four_byte_letters += "\U00010400";
  // Spaces around a name are trimmed, while a tab becomes "_", and so do '!', '/', '\\' and ':'.
  // The cut at 60 counts characters, not bytes: 75 letters lose 15, while 60 four-byte letters
  // stay whole. The data may be any JSON value, even null.
  const struct {
    std::string name;
    std::string data;
    std::string stored;
  } cases[] = {
      {"  Friday mix!  ", R"([{"p":"/m/a.mp3"}])", "Friday mix_"},
      {"a/b\\c:d", "  []  ", "a_b_c_d"},
      {"\t", "null", "_"},
      {seventy_five, "\r\n{\"a\": [1, 2.5, \"é\"]}\t", std::string(60, 'x')},
      {four_byte_letters, "[]", four_byte_letters},
  };
  for (const auto& c : cases) {
    auto stored = pl_save(c.name, c.data);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, c.stored);
    // The JSON is only checked, not reformatted: blanks and line breaks around it reach the file
    // unchanged.
    EXPECT_EQ(read_file(playlists() / (c.stored + ".json")), c.data);
    EXPECT_EQ(pl_load(*stored), c.data);
  }
  // Saving again replaces the playlist whole and leaves no temporary behind.
  ASSERT_TRUE(pl_save("a/b\\c:d", "[1]"));
  EXPECT_EQ(pl_load("a_b_c_d"), "[1]");
  EXPECT_EQ(names_in(playlists()).size(), 5u);
}

TEST_F(Playlists, SaveRefusesWhatItCannotStore) {
  write_file(playlists() / "Keep.json", "[\"old\"]");
  // The reasons are the JSON parser's own text with its position: "[1,2" has four bytes, so its
  // end is found at column 5.
  const std::pair<std::string, std::string> cases[] = {
      {"[1,2", "syntax error while parsing array - unexpected end of input; expected ']' at line 1 column 5"},
      {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 "
           "column 1"},
      {"[1]\n x", "syntax error while parsing value - invalid literal; last read: '1]<U+000A> x'; expected end of input "
                 "at line 2 column 2"},
      {"\xEF\xBB\xBF[]", "syntax error while parsing value - unexpected byte-order mark at line 1 column 1"},
      {"\f[]", "syntax error while parsing value - invalid literal; last read: '<U+000C>' at line 1 column 1"},
  };
  for (const auto& [data, why] : cases) {
    auto saved = pl_save("Keep", data);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), why);
  }
  // Spaces alone trim away to nothing, unlike the tab that is stored as "_".
  auto empty = pl_save("   ", "[]");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "type a name first");
  EXPECT_EQ(read_file(playlists() / "Keep.json"), "[\"old\"]");
}

// One size limit for both ways: the largest playlist that saves loads back,
// and one byte more (still valid JSON) is refused with the old file kept.
TEST_F(Playlists, APlaylistTooLargeToLoadIsNotSaved) {
  // Blanks are the quickest JSON to check.
  std::string largest(kSettingsTextLimit, ' ');
  // The brackets replace the first and last blank, so the text is an empty array of exactly the
  // limit's size.
  largest.front() = '[';
  largest.back() = ']';
  ASSERT_TRUE(pl_save("Big", largest));
  auto loaded = pl_load("Big");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->size(), largest.size());

  // A short file takes the large one's place, so that a refused save which still wrote something
  // would show.
  write_file(playlists() / "Big.json", "[\"old\"]");
  largest += ' ';
  auto refused = pl_save("Big", largest);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "it is larger than the 32 MiB that can be loaded back - an earlier playlist of that name is kept "
            "as it was");
  EXPECT_EQ(read_file(playlists() / "Big.json"), "[\"old\"]");
  EXPECT_EQ(names_in(playlists()), (std::set<std::string>{"Big.json"}));
}

TEST_F(Playlists, LoadLooksUpTheSanitisedNameWithoutTheCut) {
  write_file(playlists() / "Rock & Roll.json", "[\"dj\"]");
  auto amp = pl_load("Rock & Roll");  // looks up "Rock _ Roll.json"
  ASSERT_FALSE(amp);
  EXPECT_EQ(amp.error(), "that playlist isn't there any more");
  write_file(playlists() / "Rock _ Roll.json", "[\"ours\"]");
  EXPECT_EQ(pl_load("Rock & Roll"), "[\"ours\"]");

  const std::string long_name(75, 'L');
  // The file carries all 75 letters; a lookup cut to 60, as saving does it, would miss it.
  write_file(playlists() / (long_name + ".json"), "[]");
  EXPECT_EQ(pl_load(long_name), "[]");
}

TEST_F(Playlists, LoadFailuresNameTheirCause) {
  // 0xC3 begins a two-byte character, but the quote after it cannot continue one.
  write_file(playlists() / "bad.json", "[\"\xC3\"]");
  std::filesystem::create_directories(playlists() / "dir.json");
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so the load has
  // to refuse it without waiting.
  ASSERT_EQ(::mkfifo((playlists() / "fifo.json").c_str(), 0600), 0);
  write_file(playlists() / "huge.json", std::string(32 * 1024 * 1024 + 1, ' '));
  const std::pair<const char*, const char*> cases[] = {
      {"missing", "that playlist isn't there any more"},
      {"bad", "stream did not contain valid UTF-8"},
      {"dir", "Is a directory (os error 21)"},
      {"fifo", "not a regular file"},
      {"huge", "larger than 32 MiB"},
  };
  for (const auto& [name, why] : cases) {
    auto loaded = pl_load(name);
    ASSERT_FALSE(loaded) << name;
    EXPECT_EQ(loaded.error(), why);
  }
}

TEST_F(Playlists, UnknownDataBase) {
  // Both ways to a data folder are closed: a relative XDG_DATA_HOME does not count, and without
  // HOME there is no default. Listing has no error to return, so it gives an empty list.
  test_support::EnvVar home("HOME");
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);
  ::unsetenv("HOME");
  EXPECT_TRUE(pl_list().empty());
  EXPECT_EQ(pl_save("Mix", "[]").error(), "unknown path");
  EXPECT_EQ(pl_load("Mix").error(), "unknown path");
}

TEST_F(Playlists, FolderThatCannotBeCreated) {
  // A plain file stands where a parent folder is needed, so creating the playlists folder fails
  // with the system's error 20.
  write_file(base() / "com.dravik.dj", "a file where the folder should be");
  EXPECT_TRUE(pl_list().empty());
  EXPECT_EQ(pl_save("Mix", "[]").error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace velmo::store
