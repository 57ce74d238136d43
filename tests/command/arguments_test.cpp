#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "command/command.hpp"

using velmo::main::AppServices;
using velmo::main::ArgType;
using velmo::main::Param;
using velmo::main::take_arguments;

namespace {

struct Case {
  const char* what;
  std::vector<Param> params;
  const char* args;      // the arguments text; nullptr for a raw byte body
  const char* rejection; // nullptr when the arguments are taken
};

TEST(Arguments, TakenStrictlyBeforeTheBody) {
  const Case cases[] = {
      // each JSON type
      {"text", {{"path", ArgType::Text}}, R"({"path":"/a"})", nullptr},
      {"text refuses null", {{"path", ArgType::Text}}, R"({"path":null})",
       "invalid args `path` for command `cmd`: invalid type: null, expected a string"},
      {"text refuses a number", {{"path", ArgType::Text}}, R"({"path":5})",
       "invalid args `path` for command `cmd`: invalid type: integer `5`, expected a string"},
      {"bool", {{"on", ArgType::Bool}}, R"({"on":false})", nullptr},
      {"bool refuses 0", {{"on", ArgType::Bool}}, R"({"on":0})",
       "invalid args `on` for command `cmd`: invalid type: integer `0`, expected a boolean"},
      {"number takes an integer", {{"k", ArgType::Number}}, R"({"k":1})", nullptr},
      {"number takes a float", {{"k", ArgType::Number}}, R"({"k":1.25})", nullptr},
      {"number refuses a string", {{"width", ArgType::Number}}, R"({"width":"300"})",
       "invalid args `width` for command `cmd`: invalid type: string \"300\", expected f64"},
      {"unsigned", {{"mb", ArgType::Unsigned}}, R"({"mb":18446744073709551615})", nullptr},
      {"unsigned refuses a sign", {{"mb", ArgType::Unsigned}}, R"({"mb":-1})",
       "invalid args `mb` for command `cmd`: invalid value: integer `-1`, expected u64"},
      {"unsigned refuses a fraction", {{"mb", ArgType::Unsigned}}, R"({"mb":1.5})",
       "invalid args `mb` for command `cmd`: invalid type: floating point `1.5`, expected u64"},
      {"port", {{"port", ArgType::Port}}, R"({"port":65535})", nullptr},
      {"port 70000", {{"port", ArgType::Port}}, R"({"port":70000})",
       "invalid args `port` for command `cmd`: invalid value: integer `70000`, expected u16"},
      {"port -1", {{"port", ArgType::Port}}, R"({"port":-1})",
       "invalid args `port` for command `cmd`: invalid value: integer `-1`, expected u16"},
      {"port as float", {{"port", ArgType::Port}}, R"({"port":80.0})",
       "invalid args `port` for command `cmd`: invalid type: floating point `80.0`, expected u16"},
      {"list of text", {{"paths", ArgType::TextList}}, R"({"paths":["a","b"]})", nullptr},
      {"list with a number", {{"paths", ArgType::TextList}}, R"({"paths":["a",1]})",
       "invalid args `paths` for command `cmd`: invalid type: integer `1`, expected a string"},
      // TagChange: the eight keys, null or absent for "leave alone", "art" required
      {"TagChange", {{"change", ArgType::TagChange}}, R"({"change":{"title":null,"year":"1999","art":"keep","x":1}})",
       nullptr},
      {"TagChange without art", {{"change", ArgType::TagChange}}, R"({"change":{"title":"T"}})",
       "invalid args `change` for command `cmd`: missing field `art`"},
      {"TagChange with null art", {{"change", ArgType::TagChange}}, R"({"change":{"art":null}})",
       "invalid args `change` for command `cmd`: invalid type: null, expected a string"},
      {"TagChange with a numeric year", {{"change", ArgType::TagChange}}, R"({"change":{"year":1999,"art":"keep"}})",
       "invalid args `change` for command `cmd`: invalid type: integer `1999`, expected a string"},
      {"TagChange keys are case-sensitive", {{"change", ArgType::TagChange}}, R"({"change":{"Art":"keep"}})",
       "invalid args `change` for command `cmd`: missing field `art`"},
      {"TagChange as eight values", {{"change", ArgType::TagChange}},
       R"({"change":["T",null,null,null,null,"1999",null,"keep"]})", nullptr},
      {"TagChange as an empty array", {{"change", ArgType::TagChange}}, R"({"change":[]})",
       "invalid args `change` for command `cmd`: invalid length 0, expected struct TagChange with 8 elements"},
      {"TagChange as seven values", {{"change", ArgType::TagChange}}, R"({"change":[null,null,null,null,null,null,null]})",
       "invalid args `change` for command `cmd`: invalid length 7, expected struct TagChange with 8 elements"},
      {"TagChange as nine values", {{"change", ArgType::TagChange}},
       R"({"change":[null,null,null,null,null,null,null,"keep",1]})",
       "invalid args `change` for command `cmd`: invalid length 9, expected fewer elements in array"},
      {"TagChange values are checked before the length", {{"change", ArgType::TagChange}},
       R"({"change":[null,true]})",
       "invalid args `change` for command `cmd`: invalid type: boolean `true`, expected a string"},
      {"TagChange array with null art", {{"change", ArgType::TagChange}},
       R"({"change":[null,null,null,null,null,null,null,null]})",
       "invalid args `change` for command `cmd`: invalid type: null, expected a string"},
      {"TagChange as text", {{"change", ArgType::TagChange}}, R"({"change":"keep"})",
       "invalid args `change` for command `cmd`: invalid type: string \"keep\", expected struct TagChange"},
      // keys
      {"missing key", {{"text", ArgType::Text}}, R"({})",
       "invalid args `text` for command `cmd`: command cmd missing required key text"},
      {"arguments not an object", {{"text", ArgType::Text}}, R"([1])",
       "invalid args `text` for command `cmd`: command cmd missing required key text"},
      // the text is read strictly before any argument
      {"text that is not JSON", {{"text", ArgType::Text}}, R"({"text":)",
       "invalid args for command `cmd`: the argument text is not valid JSON (unexpected end of input at byte 9)"},
      {"text after the object", {{"text", ArgType::Text}}, R"({"text":"a"}x)",
       "invalid args for command `cmd`: the argument text is not valid JSON (invalid literal at byte 13)"},
      {"no arguments, text that is not JSON", {}, "",
       "invalid args for command `cmd`: the argument text is not valid JSON (unexpected end of input at byte 1)"},
      {"unpaired high surrogate escape", {{"text", ArgType::Text}}, R"({"text":"\ud800XYZ"})",
       "invalid args for command `cmd`: the argument text is not valid JSON (unpaired surrogate escape at byte 16)"},
      {"unpaired low surrogate escape", {{"text", ArgType::Text}}, R"({"text":"a\udc00"})",
       "invalid args for command `cmd`: the argument text is not valid JSON (unpaired surrogate escape at byte 16)"},
      {"surrogate pair escape", {{"text", ArgType::Text}}, R"({"text":"\ud83c\udfb5"})", nullptr},
      {"extra keys are ignored", {{"on", ArgType::Bool}}, R"({"on":true,"other":1})", nullptr},
      {"byte body", {{"text", ArgType::Text}}, nullptr,
       "invalid args `text` for command `cmd`: command cmd expected a value for key text but the IPC call used a "
       "bytes payload"},
      {"no arguments, byte body", {}, nullptr, nullptr},
      // the first failing argument rejects; later ones are not examined
      {"first failure wins", {{"on", ArgType::Bool}, {"width", ArgType::Number}, {"height", ArgType::Number}},
       R"({"on":true,"width":"x"})",
       "invalid args `width` for command `cmd`: invalid type: string \"x\", expected f64"},
      // scan items
      {"scan items", {{"items", ArgType::ScanItems}}, R"({"items":[{"p":"/a.mp3","t":"T","d":12.5,"x":1}]})",
       nullptr},
      {"scan items may be empty", {{"items", ArgType::ScanItems}}, R"({"items":[]})", nullptr},
      {"scan item without p", {{"items", ArgType::ScanItems}}, R"({"items":[{"a":"A"}]})",
       "invalid args `items` for command `cmd`: missing field `p`"},
      {"scan item with p twice", {{"items", ArgType::ScanItems}}, R"({"items":[{"p":"/a","p":"/b"}]})",
       "invalid args `items` for command `cmd`: duplicate field `p`"},
      {"an array inside an item leaves later items checked", {{"items", ArgType::ScanItems}},
       R"({"items":[{"p":"a","x":[1]},{"p":"b","p":"c"}]})",
       "invalid args `items` for command `cmd`: duplicate field `p`"},
      {"an item that is an array leaves later items checked", {{"items", ArgType::ScanItems}},
       R"({"items":[["a"],{"p":"b","p":"c"}]})", "invalid args `items` for command `cmd`: duplicate field `p`"},
      {"scan items as arrays by position", {{"items", ArgType::ScanItems}},
       R"({"items":[["/a"],["/b","A","T","Al",3.5]]})", nullptr},
      {"an empty array item", {{"items", ArgType::ScanItems}}, R"({"items":[[]]})",
       "invalid args `items` for command `cmd`: invalid length 0, expected struct ScanItem with 5 elements"},
      {"an array item of six values", {{"items", ArgType::ScanItems}}, R"({"items":[["/a","","","",1,2]]})",
       "invalid args `items` for command `cmd`: invalid length 6, expected fewer elements in array"},
      {"an array item with a text duration", {{"items", ArgType::ScanItems}}, R"({"items":[["/a","","","","1"]]})",
       "invalid args `items` for command `cmd`: invalid type: string \"1\", expected f64"},
      {"a scan item that is a number", {{"items", ArgType::ScanItems}}, R"({"items":[3]})",
       "invalid args `items` for command `cmd`: invalid type: integer `3`, expected struct ScanItem"},
      {"equal keys in two items are fine", {{"items", ArgType::ScanItems}},
       R"({"items":[{"p":"/a"},{"p":"/b"}],"p":1})", nullptr},
      {"scan item with a numeric title", {{"items", ArgType::ScanItems}}, R"({"items":[{"p":"/a","t":3}]})",
       "invalid args `items` for command `cmd`: invalid type: integer `3`, expected a string"},
  };
  AppServices app;
  for (const Case& c : cases) {
    auto taken =
        take_arguments("cmd", c.params, c.args ? std::optional<std::string_view>(c.args) : std::nullopt, app);
    if (c.rejection) {
      ASSERT_FALSE(taken) << c.what;
      EXPECT_EQ(taken.error(), c.rejection) << c.what;
    } else {
      EXPECT_TRUE(taken) << c.what << ": " << (taken ? "" : taken.error());
    }
  }
}

TEST(Arguments, ValuesReadBackWithTheirTypes) {
  AppServices app;
  const std::string_view text =
      R"({"items":[{"p":"/x.mp3","a":"Ar","t":"Ti","al":"Al","d":61}],"k":1,"port":8080,"paths":["a"]})";
  const std::vector<Param> params = {
      {"items", ArgType::ScanItems}, {"k", ArgType::Number}, {"port", ArgType::Port}, {"paths", ArgType::TextList}};
  auto taken = take_arguments("cmd", params, text, app);
  ASSERT_TRUE(taken);
  ASSERT_EQ(taken->scan_items().size(), 1u);
  const auto& item = taken->scan_items()[0];
  EXPECT_EQ(item.path, "/x.mp3");
  EXPECT_EQ(item.artist, "Ar");
  EXPECT_EQ(item.title, "Ti");
  EXPECT_EQ(item.album, "Al");
  EXPECT_EQ(item.duration, 61.0);
  EXPECT_EQ(taken->number("k"), 1.0);
  EXPECT_EQ(taken->port("port"), 8080);
  EXPECT_EQ(taken->text_list("paths"), std::vector<std::string>{"a"});
}

TEST(Arguments, TagChangeReadsBackByKeyOrPosition) {
  AppServices app;
  const std::vector<Param> params = {{"change", ArgType::TagChange}};
  auto by_key = take_arguments("cmd", params, R"({"change":{"title":"T","album_artist":"","track":null,"art":"remove"}})", app);
  ASSERT_TRUE(by_key);
  EXPECT_EQ(by_key->tag_change().title, "T");
  EXPECT_EQ(by_key->tag_change().album_artist, "");
  EXPECT_EQ(by_key->tag_change().track, std::nullopt);
  EXPECT_EQ(by_key->tag_change().artist, std::nullopt);
  EXPECT_EQ(by_key->tag_change().art, "remove");
  auto by_position = take_arguments("cmd", params, R"({"change":["1","2","3","4","5","6","7","8"]})", app);
  ASSERT_TRUE(by_position);
  const auto& c = by_position->tag_change();
  EXPECT_EQ(std::vector<std::optional<std::string>>({c.title, c.artist, c.album, c.album_artist, c.genre, c.year,
                                                     c.track, c.art}),
            std::vector<std::optional<std::string>>({"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST(Arguments, UnregisteredStateIsNamed) {
  AppServices app;  // no Store registered
  const std::vector<Param> params = {{"st", ArgType::StoreState}};
  auto taken = take_arguments("list_skins", params, "{}", app);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(),
            "state not managed for field `st` on command `list_skins`. You must call `.manage()` before using this "
            "command");
}

}  // namespace

TEST(Arguments, ScanItemArraysReadByPositionWithDefaultsAtTheEnd) {
  AppServices app;
  const std::vector<Param> params = {{"items", ArgType::ScanItems}};
  auto taken = take_arguments("cmd", params, R"({"items":[["/b","A"],["/c","","T","Al",215.5]]})", app);
  ASSERT_TRUE(taken);
  const auto& items = taken->scan_items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].path, "/b");
  EXPECT_EQ(items[0].artist, "A");
  EXPECT_EQ(items[0].title, "");
  EXPECT_EQ(items[0].duration, 0.0);
  EXPECT_EQ(items[1].album, "Al");
  EXPECT_EQ(items[1].duration, 215.5);
}

namespace {

TEST(Arguments, NumbersOutOfRangeAndDeepNestingAreNotJson) {
  const std::pair<std::string, const char*> cases[] = {
      {R"({"dur":1e400})", "invalid args for command `cmd`: the argument text is not valid JSON "
                           "(number overflow parsing '1e400')"},
      {std::string(65, '[') + std::string(65, ']'),
       "invalid args for command `cmd`: the argument text is not valid JSON (nested deeper than 64 levels)"},
  };
  AppServices app;
  const std::vector<Param> params{{"dur", ArgType::Number}};
  for (const auto& [args, rejection] : cases) {
    auto taken = take_arguments("cmd", params, std::string_view(args), app);
    ASSERT_FALSE(taken) << args;
    EXPECT_EQ(taken.error(), rejection);
  }
  // Brackets inside texts are no nesting; 64 levels are read.
  const std::string nested = std::string(63, '[') + std::string(63, ']');
  EXPECT_TRUE(take_arguments("cmd", params, R"({"dur":1,"t":")" + std::string(100, '[') + R"(","n":)" + nested + "}",
                             app));
}

}  // namespace
