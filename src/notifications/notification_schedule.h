// The "schedule" member of a notification options record: when a notification
// would be shown on platforms that can delay it. Read and sent back unchanged;
// the desktop shows every notification at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/record_reader.h"

namespace zentario::notifications {

using Json = nlohmann::json;
using bridge::RecordReader;

struct ScheduleAt {
  std::string date;  // ISO 8601 date-time with offset, as given
  bool repeating = false;
  bool allow_while_idle = false;
  friend bool operator==(const ScheduleAt&, const ScheduleAt&) = default;
};

// Calendar fields of a repeating interval, each 0 to 255 when given.
struct IntervalParts {
  std::optional<std::uint8_t> year, month, day, weekday, hour, minute, second;
  friend bool operator==(const IntervalParts&, const IntervalParts&) = default;
};

struct ScheduleInterval {
  IntervalParts interval;
  bool allow_while_idle = false;
  friend bool operator==(const ScheduleInterval&, const ScheduleInterval&) = default;
};

enum class EveryUnit { Year, Month, TwoWeeks, Week, Day, Hour, Minute, Second };

struct ScheduleEvery {
  EveryUnit interval = EveryUnit::Day;
  std::uint8_t count = 0;
  bool allow_while_idle = false;
  friend bool operator==(const ScheduleEvery&, const ScheduleEvery&) = default;
};

using Schedule = std::variant<ScheduleAt, ScheduleInterval, ScheduleEvery>;

// The unit's name as written back: "year", ..., "twoWeeks", ..., "second".
std::string_view every_unit_name(EveryUnit unit);
// Matches a unit name without regard to letter case.
std::optional<EveryUnit> parse_every_unit(std::string_view text);

// Reads the schedule object found at `reader`'s member "schedule"; problems go
// to `reader`.
std::optional<Schedule> read_schedule(const Json& value, RecordReader& reader);
Json schedule_to_json(const Schedule& schedule);

}  // namespace zentario::notifications
