/*
 * Checks how the list of songs for a lyrics scan is read from a command's JSON arguments and how a
 * malformed list is worded when refused. The first two tests call take_scan_items directly, with
 * both the parsed items and the raw text they came from. The last one sends the same kind of
 * mistake through the dispatcher and expects the reader's sentence behind the command's usual
 * prefix.
 */
#include "lyrics/scan_item_args.hpp"

#include <gtest/gtest.h>

#include <future>

#include "main/command_table.hpp"
#include "main/dispatcher.hpp"

namespace velmo::lyrics {
namespace {

struct Case {
  const char* what;
  const char* args;       // the whole arguments text; its "items" are taken
  const char* rejection;  // nullptr when the items are taken
};

TEST(ScanItemArgs, TakenOrRefusedInTheReadersWords) {
  const Case cases[] = {
      {"scan items", R"({"items":[{"p":"/a.mp3","t":"T","d":12.5,"x":1}]})", nullptr},
      {"scan items may be empty", R"({"items":[]})", nullptr},
      {"scan item without p", R"({"items":[{"a":"A"}]})", "missing field `p`"},
      {"scan item with p twice", R"({"items":[{"p":"/a","p":"/b"}]})", "duplicate field `p`"},
      {"an array inside an item leaves later items checked", R"({"items":[{"p":"a","x":[1]},{"p":"b","p":"c"}]})",
       "duplicate field `p`"},
      {"an item that is an array leaves later items checked", R"({"items":[["a"],{"p":"b","p":"c"}]})",
       "duplicate field `p`"},
      {"scan items as arrays by position", R"({"items":[["/a"],["/b","A","T","Al",3.5]]})", nullptr},
      {"an empty array item", R"({"items":[[]]})", "invalid length 0, expected struct ScanItem with 5 elements"},
      {"an array item of six values", R"({"items":[["/a","","","",1,2]]})",
       "invalid length 6, expected fewer elements in array"},
      {"an array item with a text duration", R"({"items":[["/a","","","","1"]]})",
       "invalid type: string \"1\", expected f64"},
      {"a scan item that is a number", R"({"items":[3]})", "invalid type: integer `3`, expected struct ScanItem"},
      {"equal keys in two items are fine", R"({"items":[{"p":"/a"},{"p":"/b"}],"p":1})", nullptr},
      {"scan item with a numeric title", R"({"items":[{"p":"/a","t":3}]})",
       "invalid type: integer `3`, expected a string"},
      {"items that are not a list", R"({"items":{"p":"/a"}})", "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) {
    // The raw text goes along because a parsed object holds one value per key: in
    // {"p":"/a","p":"/b"} the repeat can only be seen in the text.
    const auto items = take_scan_items(nlohmann::json::parse(c.args)["items"], c.args);
    if (c.rejection) {
      // This has to end the test on failure, since error() may not be read from a result that
      // holds a value.
      ASSERT_FALSE(items) << c.what;
      EXPECT_EQ(items.error(), c.rejection) << c.what;
    } else {
      EXPECT_TRUE(items) << c.what << ": " << (items ? "" : items.error());
    }
  }
}

TEST(ScanItemArgs, ReadByKeyOrByPositionWithDefaultsAtTheEnd) {
  // The second item stops after two of its five positions and the third leaves its artist empty,
  // so both omitted and blank values are covered.
  const char* text =
      R"({"items":[{"p":"/x.mp3","a":"Ar","t":"Ti","al":"Al","d":61},["/b","A"],["/c","","T","Al",215.5]]})";
  const auto items = take_scan_items(nlohmann::json::parse(text)["items"], text);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  const auto& x = (*items)[0];
  EXPECT_EQ(std::tie(x.path, x.artist, x.title, x.album), std::tie("/x.mp3", "Ar", "Ti", "Al"));
  EXPECT_EQ(x.duration, 61.0);
  EXPECT_EQ((*items)[1].path, "/b");
  EXPECT_EQ((*items)[1].artist, "A");
  // The array ["/b","A"] ends before the title, so title and duration keep their defaults, an
  // empty text and 0.
  EXPECT_EQ((*items)[1].title, "");
  EXPECT_EQ((*items)[1].duration, 0.0);
  EXPECT_EQ((*items)[2].album, "Al");
  EXPECT_EQ((*items)[2].duration, 215.5);
}

// The scan command refuses its items in the same words as any argument the
// dispatcher refuses, before it looks for the data folder.
TEST(ScanItemArgs, TheCommandRefusesThemAsAnArgument) {
  // No service is filled in, so the refusal has to come from reading the arguments alone.
  command::AppServices app;
  main::Dispatcher dispatcher{app, main::command_table(), 1, 1};
  std::promise<command::CommandResult> answer;
  ASSERT_TRUE(dispatcher.dispatch({"lyrics_scan_start", R"({"items":[{"p":"/a","p":"/b"}]})", false, "main"},
                                  [&](command::CommandResult r) { answer.set_value(std::move(r)); }));
  // Blocks until the responder has run, which also keeps the promise alive for the callback that
  // refers to it.
  const auto r = answer.get_future().get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid args `items` for command `lyrics_scan_start`: duplicate field `p`");
}

}  // namespace
}  // namespace velmo::lyrics
