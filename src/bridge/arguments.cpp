// Reading a call's arguments, with the bridge's texts for missing and
// unreadable members.
#include <limits>
#include <string>
#include <utility>

#include "bridge/answer.h"
#include "bridge/module.h"
#include "bridge/protocol.h"

namespace zentario::bridge {

// How a JSON value is named in a reader's error text.
std::string describe_json_value(const Json& value) {
  // Integers and floats are named apart by how the value is stored. Binary values count as a
  // sequence, like arrays.
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + to_json_text(value) + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + to_json_text(value) + "`";
    case Json::value_t::number_float:
      return "floating point `" + to_json_text(value) + "`";
    case Json::value_t::string:
      return "string " + to_json_text(value);
    case Json::value_t::array:
    case Json::value_t::binary:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::discarded:
      break;
  }
  return "value";
}

namespace {

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
  return "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected);
}

Error args_error(const std::string& command, std::string_view key, const std::string& reason) {
  return make_error(invalid_args_error(command, key, reason));
}

// The channel-reference text for a value that is not "__CHANNEL__:<id>".
std::string channel_error(const Json& value) {
  // A string is shown without its JSON quotes, and any other value as JSON text.
  const std::string shown = value.is_string() ? value.get<std::string>() : to_json_text(value);
  return "invalid channel value `" + shown + "`, expected a string in the `" +
         std::string(protocol::kChannelPrefix) + "ID` format";
}

std::optional<std::uint32_t> parse_channel_id(std::string_view text) {
  if (!text.starts_with(protocol::kChannelPrefix)) return std::nullopt;
  const std::string_view digits = text.substr(protocol::kChannelPrefix.size());
  // Ten digits is the most any u32 needs (4294967295), and a ten-digit value cannot overflow the
  // 64-bit accumulator.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t id = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // With the prefix and 4294967296, all ten digits pass but the range check refuses the value.
  // With the prefix and 42, the result is 42. A sign, a space or an empty tail fails earlier.
  if (id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

}  // namespace

std::string missing_key_error(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_error(std::string_view command, std::string_view key,
                               std::string_view reader_error) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reader_error);
}

Arguments::Arguments(std::string command, Json json,
                     std::shared_ptr<Channel::Target> channel_target)
    : command_(std::move(command)),
      json_(std::move(json)),
      channel_target_(std::move(channel_target)) {}

// In the raw-bytes form there is no JSON, so every keyed read reports its key as missing.
Arguments::Arguments(std::string command, std::string raw_bytes)
    : command_(std::move(command)), raw_(std::move(raw_bytes)) {}

// Unlike member, an explicit null counts here as absent.
std::optional<Json> Arguments::optional_member(std::string_view key) const {
  if (raw_ || !json_.is_object()) return std::nullopt;
  const auto found = json_.find(key);
  if (found == json_.end() || found->is_null()) return std::nullopt;
  return *found;
}

// A present null is returned as is, so the typed readers report "invalid type: null" rather than a
// missing key.
Expected<Json> Arguments::member(std::string_view key) const {
  if (!raw_ && json_.is_object()) {
    if (const auto found = json_.find(key); found != json_.end()) return *found;
  }
  return make_error(missing_key_error(command_, key));
}

Expected<std::string> Arguments::string(std::string_view key) const {
  auto value = member(key);
  if (!value) return make_error(value.error());
  if (!value->is_string()) return args_error(command_, key, invalid_type(*value, "a string"));
  return value->get<std::string>();
}

// An absent or null member yields an empty optional, but a present member of the wrong type is
// still an error.
Expected<std::optional<std::string>> Arguments::optional_string(std::string_view key) const {
  const auto value = optional_member(key);
  if (!value) return std::optional<std::string>();
  if (!value->is_string()) return args_error(command_, key, invalid_type(*value, "a string"));
  return std::optional<std::string>(value->get<std::string>());
}

Expected<bool> Arguments::boolean(std::string_view key) const {
  auto value = member(key);
  if (!value) return make_error(value.error());
  if (!value->is_boolean()) return args_error(command_, key, invalid_type(*value, "a boolean"));
  return value->get<bool>();
}

Expected<std::int64_t> Arguments::integer(std::string_view key) const {
  auto value = member(key);
  if (!value) return make_error(value.error());
  if (value->is_number_integer()) {
    // The library counts unsigned storage as integer, so values above the i64 maximum would not
    // fit in get<int64_t>. They are reported as an invalid value, while non-integers are an
    // invalid type.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return args_error(command_, key, invalid_value(*value, "i64"));
    }
    return value->get<std::int64_t>();
  }
  return args_error(command_, key, invalid_type(*value, "i64"));
}

Expected<std::uint32_t> Arguments::u32(std::string_view key) const {
  auto value = member(key);
  if (!value) return make_error(value.error());
  if (!value->is_number_integer()) return args_error(command_, key, invalid_type(*value, "u32"));
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Signed and unsigned storage are checked on their own terms. -1 fails the lower bound,
  // 4294967296 fails the upper one, and both are reported as invalid values.
  const bool in_range = value->is_number_unsigned()
                            ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)
                            : value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= kMax;
  if (!in_range) return args_error(command_, key, invalid_value(*value, "u32"));
  return value->get<std::uint32_t>();
}

Expected<std::optional<std::uint32_t>> Arguments::optional_u32(std::string_view key) const {
  // Absence is decided first, so u32 runs only for a present non-null member and gives its own
  // error texts.
  if (!optional_member(key)) return std::optional<std::uint32_t>();
  auto value = u32(key);
  if (!value) return make_error(value.error());
  return std::optional<std::uint32_t>(*value);
}

Expected<double> Arguments::number(std::string_view key) const {
  auto value = member(key);
  if (!value) return make_error(value.error());
  // Integer members pass as well and are converted to double.
  if (!value->is_number()) return args_error(command_, key, invalid_type(*value, "f64"));
  return value->get<double>();
}

Expected<Channel> Arguments::channel(std::string_view key) const {
  auto value = member(key);
  if (!value) return make_error(value.error());
  // Non-strings and malformed strings get the same channel error text. The channel shares this
  // call's channel target.
  const auto id =
      value->is_string() ? parse_channel_id(value->get_ref<const std::string&>()) : std::nullopt;
  if (!id) return args_error(command_, key, channel_error(*value));
  return Channel(*id, channel_target_);
}

}  // namespace zentario::bridge
