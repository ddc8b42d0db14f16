// Reading command arguments: the texts for missing and unreadable members
// and for bad channel references.
#include <gtest/gtest.h>

#include "bridge/channel.h"
#include "bridge/module.h"
#include "support/fake_web_view.h"

namespace zentario::bridge {
namespace {

// Wraps the JSON as the arguments of the command notify, with a channel target on a fake web view
// so channel members can be read.
Arguments args(Json json) {
  return Arguments("notify", std::move(json),
                   make_channel_target(std::make_shared<testing::FakeWebView>(),
                                       std::make_shared<ChannelStore>()));
}

// Gives the error text, or <ok> so that an unexpected success shows up as a plain mismatch in the
// comparison.
template <typename T>
std::string error_of(const Expected<T>& result) {
  return result.ok() ? std::string("<ok>") : result.error();
}

TEST(ArgumentTexts, AreBuiltFromTheBareCommand) {
  EXPECT_EQ(missing_key_error("notify", "options"), "command notify missing required key options");
  EXPECT_EQ(invalid_args_error("notify", "channelId", "boom"),
            "invalid args `channelId` for command `notify`: boom");
}

TEST(ArgumentReaders, MissingRequiredMembers) {
  // An object without the key and any non-object JSON both read as a missing key for the required
  // readers and as absent, not as an error, for the optional one.
  for (const Json& json : {Json::object(), Json::array(), Json(5), Json(nullptr)}) {
    const Arguments a = args(json);
    EXPECT_EQ(error_of(a.string("title")), "command notify missing required key title") << json;
    EXPECT_EQ(error_of(a.u32("title")), "command notify missing required key title") << json;
    EXPECT_EQ(error_of(a.channel("title")), "command notify missing required key title") << json;
    EXPECT_TRUE(a.optional_string("title").ok());
    EXPECT_FALSE(a.optional_string("title")->has_value());
  }
  // Raw arguments hold bytes rather than JSON, so every named member is reported missing.
  const Arguments raw("notify", std::string("\x01\x02", 2));
  EXPECT_TRUE(raw.is_raw());
  EXPECT_EQ(error_of(raw.boolean("x")), "command notify missing required key x");
}

// A required member sent as null is there, with a value its reader refuses;
// an optional one sent as null is left out.
TEST(ArgumentReaders, NullRequiredMembersGiveTheInvalidArgsText) {
  const Arguments a = args(Json{{"title", nullptr}});
  EXPECT_EQ(error_of(a.string("title")),
            "invalid args `title` for command `notify`: invalid type: null, expected a string");
  EXPECT_EQ(error_of(a.u32("title")),
            "invalid args `title` for command `notify`: invalid type: null, expected u32");
  EXPECT_EQ(error_of(a.boolean("title")),
            "invalid args `title` for command `notify`: invalid type: null, expected a boolean");
  EXPECT_EQ(error_of(a.channel("title")),
            "invalid args `title` for command `notify`: invalid channel value `null`, expected a "
            "string in the `__CHANNEL__:ID` format");
  // member succeeds and yields the null itself, while optional_member reports the null member as
  // absent.
  EXPECT_TRUE(a.member("title").ok());
  EXPECT_FALSE(a.optional_string("title")->has_value());
  EXPECT_FALSE(a.optional_u32("title")->has_value());
  EXPECT_FALSE(a.optional_member("title").has_value());
}

TEST(ArgumentReaders, WrongTypesGiveTheInvalidArgsText) {
  // big is 18446744073709551615, above the i64 maximum, and over is 4294967296, one past the u32
  // maximum of 4294967295.
  const Arguments a = args(Json{{"s", 5},
                                {"b", "yes"},
                                {"i", 1.5},
                                {"big", 18446744073709551615ULL},
                                {"neg", -1},
                                {"over", 4294967296LL},
                                {"n", "1"},
                                {"o", {{"k", 1}}}});
  // The texts name the JSON kind and value: integers and floats in backticks, strings in quotes,
  // objects as map; a value of the right kind but out of range says invalid value rather than
  // invalid type, and optional readers give the same text as required ones.
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {error_of(a.string("s")),
       "invalid args `s` for command `notify`: invalid type: integer `5`, expected a string"},
      {error_of(a.optional_string("s")),
       "invalid args `s` for command `notify`: invalid type: integer `5`, expected a string"},
      {error_of(a.boolean("b")),
       "invalid args `b` for command `notify`: invalid type: string \"yes\", expected a boolean"},
      {error_of(a.integer("i")),
       "invalid args `i` for command `notify`: invalid type: floating point `1.5`, expected i64"},
      {error_of(a.integer("big")),
       "invalid args `big` for command `notify`: invalid value: integer `18446744073709551615`, "
       "expected i64"},
      {error_of(a.u32("neg")),
       "invalid args `neg` for command `notify`: invalid value: integer `-1`, expected u32"},
      {error_of(a.u32("over")),
       "invalid args `over` for command `notify`: invalid value: integer `4294967296`, expected "
       "u32"},
      {error_of(a.optional_u32("over")),
       "invalid args `over` for command `notify`: invalid value: integer `4294967296`, expected "
       "u32"},
      {error_of(a.number("n")),
       "invalid args `n` for command `notify`: invalid type: string \"1\", expected f64"},
      {error_of(a.string("o")),
       "invalid args `o` for command `notify`: invalid type: map, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ArgumentReaders, ReadGoodValues) {
  const Arguments a =
      args(Json{{"s", "x"}, {"b", false}, {"i", -7}, {"u", 4294967295U}, {"n", 2.5}});
  EXPECT_EQ(*a.string("s"), "x");
  EXPECT_EQ(*a.boolean("b"), false);
  EXPECT_EQ(*a.integer("i"), -7);
  EXPECT_EQ(*a.u32("u"), 4294967295U);
  EXPECT_EQ(*a.number("n"), 2.5);
  // number also accepts an integer member, turning -7 into -7.0, and u32 accepts its largest value
  // 4294967295.
  EXPECT_EQ(*a.number("i"), -7.0);
  EXPECT_FALSE(a.optional_u32("missing")->has_value());
}

TEST(ArgumentReaders, ChannelReferences) {
  const std::string text = "`, expected a string in the `__CHANNEL__:ID` format";
  struct Case {
    Json value;
    std::optional<std::uint32_t> id;
    std::string shown;
  } cases[] = {
      {"__CHANNEL__:0", 0u, ""},
      {"__CHANNEL__:4294967295", 4294967295u, ""},
      {"__CHANNEL__:42", 42u, ""},
      {"__CHANNEL__:", std::nullopt, "__CHANNEL__:"},
      {"__CHANNEL__:4294967296", std::nullopt, "__CHANNEL__:4294967296"},
      {"__CHANNEL__:-1", std::nullopt, "__CHANNEL__:-1"},
      {"__CHANNEL__:1a", std::nullopt, "__CHANNEL__:1a"},
      {"__CHANNEL__: 1", std::nullopt, "__CHANNEL__: 1"},
      {"CHANNEL:1", std::nullopt, "CHANNEL:1"},
      {42, std::nullopt, "42"},
  };
  // The id after __CHANNEL__: must be all decimal digits and fit in u32, so an empty id,
  // 4294967296, a sign, a trailing letter or a leading space is refused; the refused value is
  // shown as sent, a number as its JSON text.
  for (const auto& c : cases) {
    const auto channel = args(Json{{"onEvent", c.value}}).channel("onEvent");
    if (c.id) {
      ASSERT_TRUE(channel.ok()) << c.value;
      EXPECT_EQ(channel->id(), *c.id);
    } else {
      EXPECT_EQ(error_of(channel),
                "invalid args `onEvent` for command `notify`: "
                "invalid channel value `" +
                    c.shown + text)
          << c.value;
    }
  }
}

}  // namespace
}  // namespace zentario::bridge
