/*
 * Reads typed members out of one JSON object and turns each mismatch into error text such as
 * "invalid type: …, expected … at \"path.key\"". A RecordReader keeps only its first failure, and
 * accessors give empty or default values once a failure is recorded. A reader built for a
 * sub-object, with a longer path, passes its failure up through adopt. An absent member is an
 * error only for the required_ accessors, and each accessor treats null in its own way.
 */
#include "notifications/record_reader.h"

#include "bridge/module.h"

#include <utility>

namespace zentario::notifications {

std::string describe_json_kind(const Json& value) { return bridge::describe_json_value(value); }

std::string invalid_type_text(const Json& value, std::string_view expected, std::string_view name) {
  return "invalid type: " + describe_json_kind(value) + ", expected " + std::string(expected) +
         at_name(name);
}

std::string invalid_value_text(const Json& value, std::string_view expected,
                               std::string_view name) {
  return "invalid value: " + describe_json_kind(value) + ", expected " + std::string(expected) +
         at_name(name);
}

// An empty name adds nothing, so top-level messages end at the expectation; the name "a.b" adds `
// at "a.b"`.
std::string at_name(std::string_view name) {
  if (name.empty()) return {};
  return " at \"" + std::string(name) + "\"";
}

// Only integer-typed JSON within [min, max] gives a value, and any other kind gives nothing. The
// unsigned branch compares with max before casting, so a value such as 2^64-1 cannot wrap to -1
// and slip past the range check.
std::optional<std::int64_t> read_integer(const Json& value, std::int64_t min, std::int64_t max) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(max)) return std::nullopt;
    const auto signed_number = static_cast<std::int64_t>(number);
    if (signed_number < min) return std::nullopt;
    return signed_number;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max) return std::nullopt;
    return number;
  }
  return std::nullopt;
}

RecordReader::RecordReader(const Json& object, std::string path)
    : object_(object), path_(std::move(path)) {}

// Builds the dotted path of a member: under the path "window" the key "size" becomes
// "window.size", and at the top level the key stays alone.
std::string RecordReader::name_of(std::string_view key) const {
  if (path_.empty()) return std::string(key);
  return path_ + "." + std::string(key);
}

// Only the first message is kept, so the error names the earliest problem and later ones are
// dropped.
void RecordReader::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

void RecordReader::fail_type(std::string_view key, const Json& value, std::string_view expected) {
  fail(invalid_type_text(value, expected, name_of(key)));
}

void RecordReader::fail_value(std::string_view key, const Json& value, std::string_view expected) {
  fail(invalid_value_text(value, expected, name_of(key)));
}

void RecordReader::fail_missing(std::string_view key) {
  // The key is named bare and the containing object's path comes after it: key "id" under path
  // "buttons" gives "missing field `id` at \"buttons\"".
  fail("missing field `" + std::string(key) + "`" + at_name(path_));
}

// Copies a nested reader's failure into this one, under the same rule that the first failure wins.
void RecordReader::adopt(const RecordReader& nested) {
  if (nested.error_) fail(*nested.error_);
}

// A null member counts as absent here, so every accessor built on present treats null like a
// missing key.
const Json* RecordReader::present(std::string_view key) const {
  const auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> RecordReader::optional_string(std::string_view key) {
  const Json* value = present(key);
  // Absent or null gives nothing without an error, and so does any call after ok() turns false.
  if (!value || !ok()) return std::nullopt;
  if (!value->is_string()) {
    fail_type(key, *value, "a string");
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::string RecordReader::required_string(std::string_view key) {
  // Checked first because optional_string accepts absence silently; a null member is reported as
  // missing too.
  if (!present(key)) {
    fail_missing(key);
    return {};
  }
  return optional_string(key).value_or(std::string());
}

bool RecordReader::boolean(std::string_view key) {
  // Unlike present, this finds a null member and reports it as not a boolean; only a missing key
  // gives false without an error.
  const auto found = object_.find(key);
  if (found == object_.end() || !ok()) return false;
  if (!found->is_boolean()) {
    fail_type(key, *found, "a boolean");
    return false;
  }
  return found->get<bool>();
}

std::optional<std::int64_t> RecordReader::optional_integer(std::string_view key, std::int64_t min,
                                                           std::int64_t max, bool null_is_absent) {
  const auto found = object_.find(key);
  if (found == object_.end() || !ok()) return std::nullopt;
  // With null_is_absent false, a null falls through to the type error below.
  if (found->is_null() && null_is_absent) return std::nullopt;
  // Both errors share this text: min 0 and max 10 give "an integer from 0 to 10".
  const std::string expected =
      "an integer from " + std::to_string(min) + " to " + std::to_string(max);
  if (!found->is_number_integer() && !found->is_number_unsigned()) {
    fail_type(key, *found, expected);
    return std::nullopt;
  }
  // A member of the right type but outside the range, such as 11 in that example, is a value error
  // rather than a type error.
  const auto number = read_integer(*found, min, max);
  if (!number) {
    fail_value(key, *found, expected);
  }
  return number;
}

std::optional<std::int64_t> RecordReader::required_integer(std::string_view key, std::int64_t min,
                                                           std::int64_t max) {
  // present already turns null into a missing-field error, so the false passed below never meets a
  // null.
  if (!present(key)) {
    fail_missing(key);
    return std::nullopt;
  }
  return optional_integer(key, min, max, false);
}

std::vector<std::string> RecordReader::string_array(std::string_view key) {
  std::vector<std::string> items;
  const Json* list = array(key);
  if (!list) return items;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& item = (*list)[i];
    if (!item.is_string()) {
      // Element names carry the index, and name_of adds the path, as in "p.list[2]"; the first bad
      // element empties the whole result.
      fail_type(std::string(key) + "[" + std::to_string(i) + "]", item, "a string");
      return {};
    }
    items.push_back(item.get<std::string>());
  }
  return items;
}

const Json* RecordReader::array(std::string_view key) {
  const auto found = object_.find(key);
  if (found == object_.end() || !ok()) return nullptr;
  // Null is not taken as absent here, so it fails as not "a sequence".
  if (!found->is_array()) {
    fail_type(key, *found, "a sequence");
    return nullptr;
  }
  return &*found;
}

const Json* RecordReader::object(std::string_view key, bool null_is_absent) {
  const auto found = object_.find(key);
  if (found == object_.end() || !ok()) return nullptr;
  if (found->is_null() && null_is_absent) return nullptr;
  if (!found->is_object()) {
    fail_type(key, *found, "a map");
    return nullptr;
  }
  return &*found;
}

const Json* RecordReader::required_object(std::string_view key) {
  // Null counts as missing here, so object below receives only a present, non-null member.
  if (!present(key)) {
    fail_missing(key);
    return nullptr;
  }
  return object(key);
}

}  // namespace zentario::notifications
