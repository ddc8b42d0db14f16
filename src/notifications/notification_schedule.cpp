/*
 * Reads and writes the schedule member of notification options, a map with exactly one key among
 * at, interval and every. read_schedule checks that shape, then hands the inner map to the reader
 * for that kind; each kind reader opens its own RecordReader on the inner path and adopts it into
 * the outer one, so any problem surfaces through the options reader. schedule_to_json rebuilds the
 * same one-key shape from the variant, writing every interval field, as null when absent. Unit
 * names go both ways through one table: matched without regard to ASCII case when read, and
 * written back in the table's spelling.
 */
#include "notifications/notification_schedule.h"

#include <utility>

#include "notifications/date_time_text.h"

namespace zentario::notifications {

using bridge::at_name;
using bridge::invalid_type_text;
using bridge::invalid_value_text;
namespace {

// One table serves both directions, so an enum value with no row here is written back with an
// empty name.
constexpr std::array<std::pair<EveryUnit, std::string_view>, 8> kEveryUnits = {{
    {EveryUnit::Year, "year"},
    {EveryUnit::Month, "month"},
    {EveryUnit::TwoWeeks, "twoWeeks"},
    {EveryUnit::Week, "week"},
    {EveryUnit::Day, "day"},
    {EveryUnit::Hour, "hour"},
    {EveryUnit::Minute, "minute"},
    {EveryUnit::Second, "second"},
}};

constexpr std::array<std::string_view, 3> kScheduleKinds = {"at", "interval", "every"};

// Only ASCII letters change, so matching does not depend on the locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// For "TwoWEEKS" against "twoWeeks" the sizes match and every letter folds equal, so the result is
// true.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

ScheduleAt read_at(const Json& object, const std::string& path, RecordReader& outer) {
  RecordReader reader(object, path);
  ScheduleAt at;
  at.date = reader.required_string("date");
  // The format is checked only once date was read; the text is kept as given, not normalised.
  if (reader.ok() && !is_date_time_with_offset(at.date)) {
    reader.fail(invalid_value_text(Json(at.date), "an ISO 8601 date-time with offset",
                                   reader.name_of("date")));
  }
  at.repeating = reader.boolean("repeating");
  at.allow_while_idle = reader.boolean("allowWhileIdle");
  // Moves this map's problems, if any, into the outer reader.
  outer.adopt(reader);
  return at;
}

ScheduleInterval read_interval(const Json& object, const std::string& path, RecordReader& outer) {
  RecordReader reader(object, path);
  ScheduleInterval interval;
  if (const Json* parts = reader.required_object("interval")) {
    RecordReader part_reader(*parts, reader.name_of("interval"));
    // Each calendar field may be missing or null and must lie in 0 to 255, so {"hour": 300} fails
    // while {"hour": null} leaves hour unset.
    auto field = [&](std::string_view key) -> std::optional<std::uint8_t> {
      const auto value = part_reader.optional_integer(key, 0, 255, true);
      if (!value) return std::nullopt;
      return static_cast<std::uint8_t>(*value);
    };
    interval.interval.year = field("year");
    interval.interval.month = field("month");
    interval.interval.day = field("day");
    interval.interval.weekday = field("weekday");
    interval.interval.hour = field("hour");
    interval.interval.minute = field("minute");
    interval.interval.second = field("second");
    // The parts reader reports through reader, which in turn reports through outer.
    reader.adopt(part_reader);
  }
  interval.allow_while_idle = reader.boolean("allowWhileIdle");
  outer.adopt(reader);
  return interval;
}

ScheduleEvery read_every(const Json& object, const std::string& path, RecordReader& outer) {
  RecordReader reader(object, path);
  ScheduleEvery every;
  const std::string unit_text = reader.required_string("interval");
  if (reader.ok()) {
    // A unit in any letter case is accepted, so "DAY" reads as Day and is written back as "day".
    if (const auto unit = parse_every_unit(unit_text)) {
      every.interval = *unit;
    } else {
      reader.fail(invalid_value_text(
          Json(unit_text), "one of year, month, twoWeeks, week, day, hour, minute, second",
          reader.name_of("interval")));
    }
  }
  // count is required and limited to 0 to 255; when missing or out of range it stays 0 and the
  // reader holds the error.
  if (const auto count = reader.required_integer("count", 0, 255)) {
    every.count = static_cast<std::uint8_t>(*count);
  }
  every.allow_while_idle = reader.boolean("allowWhileIdle");
  outer.adopt(reader);
  return every;
}

Json interval_field(const std::optional<std::uint8_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// Linear search over the eight rows; a value outside the table gives an empty view.
std::string_view every_unit_name(EveryUnit unit) {
  for (const auto& [known, name] : kEveryUnits) {
    if (known == unit) return name;
  }
  return {};
}

std::optional<EveryUnit> parse_every_unit(std::string_view text) {
  for (const auto& [unit, name] : kEveryUnits) {
    if (equal_ignoring_ascii_case(text, name)) return unit;
  }
  return std::nullopt;
}

// value comes from the caller's object lookup, so size counts its members.
std::optional<Schedule> read_schedule(const Json& value, RecordReader& reader) {
  const std::string path = reader.name_of("schedule");
  // Exactly one member, naming the kind of schedule.
  if (value.size() != 1) {
    reader.fail(invalid_value_text(value, "a map with exactly one of at, interval, every", path));
    return std::nullopt;
  }
  const auto member = value.begin();
  const std::string& kind = member.key();
  bool known = false;
  // Kind names must match exactly; unlike unit names, "At" is unknown.
  for (const auto name : kScheduleKinds) known = known || kind == name;
  if (!known) {
    reader.fail("unknown variant `" + kind + "`, expected one of `at`, `interval`, `every`" +
                at_name(path));
    return std::nullopt;
  }
  // kind_path extends the schedule's path with the kind, so problems inside name the member
  // beneath it.
  const std::string kind_path = path + "." + kind;
  if (!member->is_object()) {
    reader.fail(invalid_type_text(*member, "a map", kind_path));
    return std::nullopt;
  }
  Schedule schedule;
  if (kind == "at") {
    schedule = read_at(*member, kind_path, reader);
  } else if (kind == "interval") {
    schedule = read_interval(*member, kind_path, reader);
  } else {
    schedule = read_every(*member, kind_path, reader);
  }
  // A kind reader returns a filled value even after a problem, so the reader's state, not the
  // value, decides.
  if (!reader.ok()) return std::nullopt;
  return schedule;
}

Json schedule_to_json(const Schedule& schedule) {
  // The held alternative picks the outer key; every is the remaining case, so the std::get below
  // cannot throw.
  if (const auto* at = std::get_if<ScheduleAt>(&schedule)) {
    return {{"at",
             {{"date", at->date},
              {"repeating", at->repeating},
              {"allowWhileIdle", at->allow_while_idle}}}};
  }
  if (const auto* interval = std::get_if<ScheduleInterval>(&schedule)) {
    const IntervalParts& parts = interval->interval;
    return {{"interval",
             {{"interval",
               {{"year", interval_field(parts.year)},
                {"month", interval_field(parts.month)},
                {"day", interval_field(parts.day)},
                {"weekday", interval_field(parts.weekday)},
                {"hour", interval_field(parts.hour)},
                {"minute", interval_field(parts.minute)},
                {"second", interval_field(parts.second)}}},
              {"allowWhileIdle", interval->allow_while_idle}}}};
  }
  const auto& every = std::get<ScheduleEvery>(schedule);
  return {{"every",
           {{"interval", std::string(every_unit_name(every.interval))},
            {"count", every.count},
            {"allowWhileIdle", every.allow_while_idle}}}};
}

}  // namespace zentario::notifications
