// The "schedule" member: its three shapes, their checks and their write-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifications/date_time_text.h"
#include "notifications/notification_options.h"

namespace zentario::notifications {
namespace {

// Wraps the schedule text as the only member of an options record and reads that record.
Expected<NotificationOptions> read_schedule_text(const std::string& schedule) {
  return read_notification_options(Json::parse(R"({"schedule": )" + schedule + "}"));
}

// Returns the written-back schedule, or null after recording a failure, so the following
// comparison fails rather than reading an empty result.
Json schedule_written_back(const std::string& schedule) {
  auto options = read_schedule_text(schedule);
  EXPECT_TRUE(options.ok()) << schedule << ": " << (options.ok() ? "" : options.error());
  if (!options.ok()) return nullptr;
  return notification_options_to_json(*options)["schedule"];
}

// Unit names match whatever their letter case and are written back in one fixed spelling. count is
// kept, and allowWhileIdle is added as false.
TEST(NotificationSchedule, EveryUnitIsMatchedWithoutCaseAndWrittenBackInItsSpelling) {
  const std::vector<std::pair<const char*, const char*>> units = {
      {"TWOWEEKS", "twoWeeks"}, {"twoweeks", "twoWeeks"}, {"Year", "year"},
      {"MONTH", "month"},       {"week", "week"},         {"dAy", "day"},
      {"HOUR", "hour"},         {"Minute", "minute"},     {"SECOND", "second"}};
  for (const auto& [given, spelled] : units) {
    const Json back = schedule_written_back(std::string(R"({"every": {"interval": ")") + given +
                                            R"(", "count": 3}})");
    EXPECT_EQ(back, Json::parse(std::string(R"({"every": {"interval": ")") + spelled +
                                R"(", "count": 3, "allowWhileIdle": false}})"))
        << given;
  }
}

TEST(NotificationSchedule, AtAndIntervalAreWrittenBackComplete) {
  // An at schedule gets repeating and allowWhileIdle written back as false when left out.
  EXPECT_EQ(schedule_written_back(R"({"at": {"date": "2026-12-16T09:30:00Z"}})"),
            Json::parse(R"({"at": {"date": "2026-12-16T09:30:00Z", "repeating": false,
                                   "allowWhileIdle": false}})"));
  // All seven interval fields are written back, the absent and null ones as null. 255 is the
  // largest accepted value and 0 the smallest.
  EXPECT_EQ(schedule_written_back(
                R"({"interval": {"interval": {"hour": 0, "minute": 255, "day": null},
                           "allowWhileIdle": true}})"),
            Json::parse(R"({"interval": {"interval": {"year": null, "month": null, "day": null,
                                                "weekday": null, "hour": 0, "minute": 255,
                                                "second": null},
                                   "allowWhileIdle": true}})"));
}

TEST(NotificationSchedule, MalformedSchedulesRejectTheRecord) {
  // Errors are matched as substrings, so each case checks only the part of the text that matters.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({})", "exactly one of at, interval, every"},
      {R"({"at": {"date": "2026-01-01T00:00:00Z"}, "every": {"interval": "day", "count": 1}})",
       "exactly one of at, interval, every"},
      {R"({"later": {}})", "unknown variant `later`"},
      {R"({"at": "2026-01-01T00:00:00Z"})", "expected a map at \"schedule.at\""},
      {R"({"at": {}})", "missing field `date` at \"schedule.at\""},
      {R"({"at": {"date": "2026-01-01"}})", "expected an ISO 8601 date-time with offset"},
      {R"({"at": {"date": "2026-01-01T00:00:00Z", "repeating": "no"}})",
       "expected a boolean at \"schedule.at.repeating\""},
      {R"({"interval": {}})", "missing field `interval` at \"schedule.interval\""},
      {R"({"interval": {"interval": {"hour": 256}}})",
       "invalid value: integer `256`, expected an integer from 0 to 255 at "
       "\"schedule.interval.interval.hour\""},
      {R"({"interval": {"interval": {"second": -1}}})", "schedule.interval.interval.second"},
      {R"({"every": {"interval": "fortnight", "count": 1}})",
       "invalid value: string \"fortnight\", expected one of year, month, twoWeeks, week, day, "
       "hour, minute, second at \"schedule.every.interval\""},
      {R"({"every": {"interval": "two_weeks", "count": 1}})", "string \"two_weeks\""},
      {R"({"every": {"interval": "day"}})", "missing field `count` at \"schedule.every\""},
      {R"({"every": {"interval": "day", "count": 300}})", "integer `300`"},
      {R"({"every": {"count": 1}})", "missing field `interval` at \"schedule.every\""},
  };
  // Each schedule is wrapped in a record and must be rejected.
  for (const auto& [schedule, error] : cases) {
    auto options = read_schedule_text(schedule);
    ASSERT_FALSE(options.ok()) << schedule;
    EXPECT_NE(options.error().find(error), std::string::npos)
        << schedule << " gave: " << options.error();
  }
}

TEST(DateTimeText, AcceptsDateTimesWithOffsetOnly) {
  // These are accepted: lower-case t and z, fractional seconds, 29 February in the leap year 2024,
  // an offset of -23:59, and second 60.
  for (const char* good :
       {"2026-12-16T09:30:00Z", "2026-12-16t09:30:00z", "2026-12-16T09:30:00.123456+01:00",
        "2024-02-29T00:00:00-23:59", "2026-06-30T23:59:60Z"}) {
    EXPECT_TRUE(is_date_time_with_offset(good)) << good;
  }
  // These are rejected: a missing time or offset, a space separator, missing seconds, 29 February
  // 2026 (not a leap year), month 13, 31 April, hour 24, a fraction without digits, an offset
  // without a colon, trailing space, a two-digit year, and offset hour 24.
  for (const char* bad :
       {"", "2026-12-16", "2026-12-16T09:30:00", "2026-12-16 09:30:00Z", "2026-12-16T09:30Z",
        "2026-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-04-31T00:00:00Z",
        "2026-12-16T24:00:00Z", "2026-12-16T09:30:00.Z", "2026-12-16T09:30:00+0100",
        "2026-12-16T09:30:00Z ", "26-12-16T09:30:00Z", "2026-12-16T09:30:00+24:00"}) {
    EXPECT_FALSE(is_date_time_with_offset(bad)) << bad;
  }
}

}  // namespace
}  // namespace zentario::notifications
