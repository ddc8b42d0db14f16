// Reading and writing back the notification options record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifications/notification_options.h"

namespace zentario::notifications {
namespace {

// Parses the raw JSON text so the records below can be written as JSON.
Json parse(const std::string& text) { return Json::parse(text); }

TEST(NotificationOptions, EmptyRecordWritesBackEveryMemberWithItsDefault) {
  // An empty map is a valid record: every member is optional.
  auto options = read_notification_options(Json::object());
  ASSERT_TRUE(options.ok()) << options.error();
  // Nullable members are written back as null, booleans as false, the two lists as empty arrays
  // and extra as an empty map. Every member appears even though none was given.
  const Json expected = parse(R"({
    "id": null, "channelId": null, "title": null, "body": null, "schedule": null,
    "largeBody": null, "summary": null, "actionTypeId": null, "group": null,
    "groupSummary": false, "sound": null, "inboxLines": [], "icon": null, "largeIcon": null,
    "iconColor": null, "attachments": [], "extra": {}, "ongoing": false, "autoCancel": false,
    "silent": false, "when": null, "usesChronometer": false, "chronometerCountDown": false})");
  EXPECT_EQ(notification_options_to_json(*options), expected);
  // Pins the member count, so adding or dropping a member shows up here.
  EXPECT_EQ(expected.size(), 23u);
}

TEST(NotificationOptions, FullRecordSurvivesTheRoundTrip) {
  // id is the smallest signed 32-bit value. when is 9007199254740993, which is 2^53 + 1 and has no
  // exact double, so it survives only if the reader keeps it as an integer.
  const Json full = parse(R"({
    "id": -2147483648, "channelId": "c", "title": "T", "body": "B",
    "schedule": {"at": {"date": "2026-02-28T23:59:59.5+05:30", "repeating": true,
                        "allowWhileIdle": false}},
    "largeBody": "LB", "summary": "S", "actionTypeId": "reply", "group": "g",
    "groupSummary": true, "sound": "IM", "inboxLines": ["a", "b"], "icon": "i",
    "largeIcon": "li", "iconColor": "#fff",
    "attachments": [{"id": "a1", "url": "https://example.org/x.png"}],
    "extra": {"nested": [1, {"k": null}]}, "ongoing": true, "autoCancel": true,
    "silent": true, "when": 9007199254740993, "usesChronometer": true,
    "chronometerCountDown": true})");
  auto options = read_notification_options(full);
  ASSERT_TRUE(options.ok()) << options.error();
  // Every member given survives the read and the write-back unchanged.
  EXPECT_EQ(notification_options_to_json(*options), full);
}

TEST(NotificationOptions, UnknownMembersAreIgnoredAndNotWrittenBack) {
  // Members the reader does not know are skipped without error.
  auto options = read_notification_options(parse(R"({"tag": 5, "data": {}, "title": "x"})"));
  ASSERT_TRUE(options.ok()) << options.error();
  const Json back = notification_options_to_json(*options);
  // Skipped members are not written back.
  EXPECT_FALSE(back.contains("tag"));
  EXPECT_EQ(back["title"], "x");
}

// Strings, "schedule" and "when" may be null; everything else must keep its type.
TEST(NotificationOptions, NullCountsAsLeftOutOnlyWhereAllowed) {
  // Each nullable member set to null is accepted and written back as null.
  for (const char* member :
       {"channelId", "title", "body", "schedule", "largeBody", "summary", "actionTypeId", "group",
        "sound", "icon", "largeIcon", "iconColor", "when"}) {
    Json record = {{member, nullptr}};
    auto options = read_notification_options(record);
    ASSERT_TRUE(options.ok()) << member << ": " << options.error();
    EXPECT_TRUE(notification_options_to_json(*options)[member].is_null()) << member;
  }
  // For every other member, null is rejected with an error that names both null and the member.
  for (const char* member : {"id", "groupSummary", "inboxLines", "attachments", "extra", "ongoing",
                             "autoCancel", "silent", "usesChronometer", "chronometerCountDown"}) {
    Json record = {{member, nullptr}};
    auto options = read_notification_options(record);
    ASSERT_FALSE(options.ok()) << member;
    // The error must name null.
    EXPECT_NE(options.error().find("null"), std::string::npos) << options.error();
    // The error must also name the member.
    EXPECT_NE(options.error().find(member), std::string::npos) << options.error();
  }
}

struct BadRecord {
  const char* json;
  const char* error;
};

TEST(NotificationOptions, WrongTypesAndValuesAreRejectedWithTheReadersText) {
  // Texts are compared in full. "1e3" is reported as the floating point 1000.0, so an integral
  // float is still refused as an integer. 9223372036854775808 is one past the largest signed
  // 64-bit value.
  const std::vector<BadRecord> cases = {
      {R"(5)", "invalid type: integer `5`, expected a notification options map"},
      {R"("text")", "invalid type: string \"text\", expected a notification options map"},
      {R"([])", "invalid type: sequence, expected a notification options map"},
      {R"({"title": 5})", "invalid type: integer `5`, expected a string at \"title\""},
      {R"({"silent": null})", "invalid type: null, expected a boolean at \"silent\""},
      {R"({"silent": "yes"})", "invalid type: string \"yes\", expected a boolean at \"silent\""},
      {R"({"id": 2147483648})",
       "invalid value: integer `2147483648`, expected an integer from -2147483648 to 2147483647 "
       "at \"id\""},
      {R"({"id": 1.5})",
       "invalid type: floating point `1.5`, expected an integer from -2147483648 to 2147483647 "
       "at \"id\""},
      {R"({"when": 1e3})",
       "invalid type: floating point `1000.0`, expected an integer from -9223372036854775808 to "
       "9223372036854775807 at \"when\""},
      {R"({"when": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected an integer from "
       "-9223372036854775808 to 9223372036854775807 at \"when\""},
      {R"({"inboxLines": "a"})",
       "invalid type: string \"a\", expected a sequence at \"inboxLines\""},
      {R"({"inboxLines": ["a", 1]})",
       "invalid type: integer `1`, expected a string at \"inboxLines[1]\""},
      {R"({"extra": []})", "invalid type: sequence, expected a map at \"extra\""},
      {R"({"attachments": {}})", "invalid type: map, expected a sequence at \"attachments\""},
      {R"({"attachments": ["x"]})",
       "invalid type: string \"x\", expected an attachment object at \"attachments[0]\""},
      {R"({"attachments": [{"url": "https://a.example/"}]})",
       "missing field `id` at \"attachments[0]\""},
      {R"({"attachments": [{"id": "a"}]})", "missing field `url` at \"attachments[0]\""},
      {R"({"attachments": [{"id": "a", "url": "/relative/path"}]})",
       "invalid value: string \"/relative/path\", expected an absolute URL at "
       "\"attachments[0].url\""},
      {R"({"attachments": [{"id": "a", "url": "https://exa mple.org/"}]})",
       "invalid value: string \"https://exa mple.org/\", expected an absolute URL at "
       "\"attachments[0].url\""},
      {R"({"schedule": "soon"})", "invalid type: string \"soon\", expected a map at \"schedule\""},
  };
  for (const BadRecord& bad : cases) {
    auto options = read_notification_options(parse(bad.json));
    ASSERT_FALSE(options.ok()) << bad.json;
    EXPECT_EQ(options.error(), bad.error) << bad.json;
  }
}

TEST(NotificationOptions, TheFirstProblemInMemberOrderIsReported) {
  // "silent" comes first in the text, but "title" is reported, because the reader checks members
  // in its own order, where title comes before silent, as the write-back at 290 shows.
  auto options = read_notification_options(parse(R"({"silent": 1, "title": 2})"));
  ASSERT_FALSE(options.ok());
  EXPECT_NE(options.error().find("\"title\""), std::string::npos) << options.error();
}

TEST(NotificationOptions, AttachmentUrlsAreWrittenBackSerialised) {
  // The scheme and host are given in upper case, with the https default port and a ".." segment.
  auto options = read_notification_options(
      parse(R"({"attachments": [{"id": "a", "url": "HTTPS://Example.ORG:443/a/../b"}]})"));
  ASSERT_TRUE(options.ok()) << options.error();
  // The URL is written back serialised: lower case, no default port 443, and "/a/../b" resolved to
  // "/b".
  EXPECT_EQ(notification_options_to_json(*options)["attachments"][0]["url"],
            "https://example.org/b");
}

TEST(NotificationOptions, IdBoundsAreSigned32Bit) {
  for (const auto& [text, id] : std::vector<std::pair<const char*, std::int32_t>>{
           {R"({"id": 2147483647})", 2147483647},
           {R"({"id": -2147483648})", -2147483647 - 1},
           {R"({"id": 0})", 0}}) {
    auto options = read_notification_options(parse(text));
    ASSERT_TRUE(options.ok()) << text;
    EXPECT_EQ(options->id, id);
  }
  // One below the smallest 32-bit value is rejected.
  EXPECT_FALSE(read_notification_options(parse(R"({"id": -2147483649})")).ok());
}

}  // namespace
}  // namespace zentario::notifications
