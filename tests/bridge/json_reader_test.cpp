// Reading page JSON: lone UTF-16 surrogate escapes read as U+FFFD, as browsers
// read them, instead of refusing the whole call.
#include <gtest/gtest.h>

#include <string>

#include "bridge/json_reader.h"

namespace zentario::bridge {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
const std::string kFace = "\xF0\x9F\x98\x80";     // U+1F600 in UTF-8

TEST(JsonReader, LoneSurrogateEscapesReadAsReplacementCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the string value read
  };
  const Case cases[] = {
      {"high surrogate alone", R"("a\ud83d")", "a" + kReplacement},
      {"low surrogate alone", R"("\ude00b")", kReplacement + "b"},
      {"upper-case hex", R"("\uD83D")", kReplacement},
      {"high surrogate before a plain escape", R"("\ud83d\u0041")", kReplacement + "A"},
      {"two high surrogates, then a low one", R"("\ud83d\ud83d\ude00")", kReplacement + kFace},
      {"low before high", R"("\ude00\ud83d")", kReplacement + kReplacement},
      {"a proper pair stays", R"("\ud83d\ude00")", kFace},
      {"escaped backslash is no escape", R"("\\ud83d")", "\\ud83d"},
      {"cut at the end of the string", R"("x\ud83d")", "x" + kReplacement},
      {"high surrogate then a cut escape", R"("\ud83d\u00")", ""},  // refused below
  };
  for (const auto& c : cases) {
    const auto read = read_json(c.text);
    // An empty expected value marks a case whose read must fail, so no case here can expect an
    // empty string to be read.
    if (c.expected.empty()) {
      EXPECT_FALSE(read.ok()) << c.name;
      continue;
    }
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
    EXPECT_EQ(read->get<std::string>(), c.expected) << c.name;
  }
}

TEST(JsonReader, KeysAndNestedStringsAreReadTheSameWay) {
  // The key, an array element and a value inside a nested object each hold a surrogate escape, so
  // lone ones are replaced wherever strings appear.
  const auto read = read_json(R"({"k\udc00": ["\ud800", {"x": "\ud83d\ude00"}], "n": 1})");
  ASSERT_TRUE(read.ok()) << read.error();
  const auto& value = *read;
  ASSERT_TRUE(value.contains("k" + kReplacement));
  EXPECT_EQ(value["k" + kReplacement][0], kReplacement);
  EXPECT_EQ(value["k" + kReplacement][1]["x"], kFace);
  EXPECT_EQ(value["n"], 1);

  // No value comes back when there is nothing to replace. Here the escapes are either a proper
  // pair or an escaped backslash followed by plain text.
  EXPECT_FALSE(replace_lone_surrogates(R"({"a": "\ud83d\ude00", "b": "\\ud800"})").has_value());
  EXPECT_EQ(replace_lone_surrogates(R"(["\"\ud800"])"), R"(["\"\ufffd"])");
}

}  // namespace
}  // namespace zentario::bridge
