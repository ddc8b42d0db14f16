// Reads the members of one JSON object (a command's option or record
// argument) into typed values. The first problem met is kept as the reader's error text, and later
// reads return defaults, so a record is read in one straight pass and checked
// once at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"

namespace zentario::bridge {

// How a value is named in error texts: "null", "boolean `true`", "integer
// `5`", "string \"x\"", "sequence", "map" (as the bridge's own readers do).
std::string describe_json_kind(const Json& value);
// " at \"schedule.at.date\"", or "" for the top level.
std::string at_name(std::string_view name);
// "invalid type: null, expected a boolean at \"silent\""
std::string invalid_type_text(const Json& value, std::string_view expected, std::string_view name);
// "invalid value: integer `300`, expected an integer from 0 to 255 at \"...\""
std::string invalid_value_text(const Json& value, std::string_view expected, std::string_view name);

class RecordReader {
 public:
  // `path` names the object in error texts ("" for the top level,
  // "schedule.at", "attachments[2]").
  RecordReader(const Json& object, std::string path);

  // The member when present and not null.
  const Json* present(std::string_view key) const;

  // Strings: null counts as left out.
  std::optional<std::string> optional_string(std::string_view key);
  std::string required_string(std::string_view key);
  // Booleans: left out gives false; null is a wrong type.
  bool boolean(std::string_view key);
  // Booleans where null counts as left out.
  std::optional<bool> optional_boolean(std::string_view key);
  // Integers within [min, max]. Whether null counts as left out is the
  // caller's choice, because the records differ in that.
  std::optional<std::int64_t> optional_integer(std::string_view key, std::int64_t min,
                                               std::int64_t max, bool null_is_absent);
  std::optional<std::int64_t> required_integer(std::string_view key, std::int64_t min,
                                               std::int64_t max);
  // Arrays of strings: left out gives empty; null is a wrong type.
  std::vector<std::string> string_array(std::string_view key);
  // A nested member that must be of the given kind when present (null is a
  // wrong type unless null_is_absent); nullptr when left out or on error.
  const Json* array(std::string_view key);
  const Json* object(std::string_view key, bool null_is_absent = false);
  const Json* required_object(std::string_view key);

  // The full name of a member for error texts ("schedule.at.date").
  std::string name_of(std::string_view key) const;
  // Records a problem found by the caller (the first one wins).
  void fail(std::string message);
  void fail_type(std::string_view key, const Json& value, std::string_view expected);
  void fail_value(std::string_view key, const Json& value, std::string_view expected);
  void fail_missing(std::string_view key);

  bool ok() const { return !error_; }
  const std::optional<std::string>& error() const { return error_; }
  // Takes over an error found by a reader of a nested object.
  void adopt(const RecordReader& nested);

 private:
  const Json& object_;
  std::string path_;
  std::optional<std::string> error_;
};

// Reads a whole integer (a JSON number without fraction or exponent part, as
// the page's JSON encoder writes integers) within [min, max].
std::optional<std::int64_t> read_integer(const Json& value, std::int64_t min, std::int64_t max);

}  // namespace zentario::bridge
