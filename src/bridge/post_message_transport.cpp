#include "bridge/post_message_transport.h"

#include <limits>
#include <utility>

#include "bridge/json_reader.h"
#include "bridge/page_callback.h"
#include "bridge/protocol.h"

namespace zentario::bridge {
namespace {

using Json = nlohmann::json;

Expected<std::uint32_t> read_id(const Json& call, const char* field) {
  const auto found = call.find(field);
  if (found == call.end()) return make_error(std::string("missing field `") + field + "`");
  if (!found->is_number_unsigned() ||
      found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return make_error(std::string("field `") + field + "` must be an unsigned 32-bit integer");
  }
  return found->get<std::uint32_t>();
}

// A raw payload travels over this channel as an array of byte values.
std::optional<std::string> as_bytes(const Json& payload) {
  if (!payload.is_array()) return std::nullopt;
  std::string bytes;
  bytes.reserve(payload.size());
  for (const Json& item : payload) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) return std::nullopt;
    bytes += static_cast<char>(item.get<std::uint8_t>());
  }
  return bytes;
}

Expected<host::Headers> read_headers(const Json& call) {
  host::Headers headers;
  const auto options = call.find("options");
  if (options == call.end() || options->is_null()) return headers;
  if (!options->is_object()) return make_error("field `options` must be an object");
  const auto given = options->find("headers");
  if (given == options->end() || given->is_null()) return headers;
  if (!given->is_object()) return make_error("field `options.headers` must be an object");
  for (const auto& [name, value] : given->items()) {
    if (value.is_string()) {
      headers.emplace_back(name, value.get<std::string>());
    } else if (value.is_primitive() && !value.is_null()) {
      headers.emplace_back(name, to_json_text(value));
    } else {
      return make_error("header `" + name + "` must be a string");
    }
  }
  return headers;
}

}  // namespace

Expected<CallRequest> parse_page_message(std::string_view text, const url::Url& sender) {
  auto parsed = read_json(text);
  if (!parsed) return make_error(parsed.error());
  Json& call = *parsed;
  if (!call.is_object()) return make_error("the call message must be a JSON object");

  const auto command = call.find("cmd");
  if (command == call.end()) return make_error("missing field `cmd`");
  if (!command->is_string()) return make_error("field `cmd` must be a string");
  auto callback = read_id(call, "callback");
  if (!callback) return make_error(callback.error());
  auto error = read_id(call, "error");
  if (!error) return make_error(error.error());
  auto headers = read_headers(call);
  if (!headers) return make_error(headers.error());

  std::string key;
  if (const auto found = call.find(protocol::kInvokeKeyMember);
      found != call.end() && found->is_string()) {
    key = found->get<std::string>();
  }

  Payload payload = Json::object();
  if (const auto found = call.find("payload"); found != call.end()) {
    if (auto bytes = as_bytes(*found)) {
      payload = std::move(*bytes);
    } else {
      payload = std::move(*found);
    }
  }

  return CallRequest{
      command->get<std::string>(), *callback,          *error, std::move(key), sender,
      std::move(payload),          std::move(*headers)};
}

std::string console_error_script(std::string_view text) {
  return "console.error(" + to_json_text(Json(std::string(text))) + ");";
}

std::string message_answer_script(std::uint32_t callback, std::uint32_t error,
                                  const Answer& answer) {
  return run_callback_script(answer.ok() ? callback : error, answer_expression(answer));
}

std::string message_answer_data(std::uint32_t callback, std::uint32_t error, const Answer& answer) {
  std::string data = "{\"callback\":" + std::to_string(answer.ok() ? callback : error);
  if (answer.kind == Answer::Kind::Raw) {
    data += ",\"bytes\":[";
    append_byte_list(data, answer.bytes);
    data += "]}";
  } else {
    data += ",\"value\":" + to_json_text(answer.value) + "}";
  }
  return data;
}

std::string console_error_data(std::string_view text) {
  return "{\"console\":" + to_json_text(Json(std::string(text))) + "}";
}

}  // namespace zentario::bridge
