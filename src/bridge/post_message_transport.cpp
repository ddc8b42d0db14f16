/*
 * Reads a call that a page posts over the message channel and writes the answers sent back.
 * parse_page_message checks the whole object through the bounded JSON reader. read_call_envelope
 * scans text that could not be read whole, to recover the error id and invoke key so the call can
 * still be rejected. Each answer writer falls back to an error naming the sizes when its result is
 * over the limit.
 */
#include "bridge/post_message_transport.h"

#include <charconv>
#include <limits>
#include <utility>

#include "bridge/json_reader.h"
#include "bridge/page_callback.h"
#include "bridge/protocol.h"

namespace zentario::bridge {
namespace {

using Json = nlohmann::json;

// Only a non-negative integer passes: a negative number, 1.5 or 4294967296 gives the type error.
// The range is checked on the 64-bit value before narrowing, so no id is truncated.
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
  // Any item that is not an integer from 0 to 255 leaves the payload as JSON, so [1, 300] stays an
  // array; an empty array becomes empty raw bytes.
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
  // Missing or null options, or missing or null options.headers, mean no headers.
  if (options == call.end() || options->is_null()) return headers;
  if (!options->is_object()) return make_error("field `options` must be an object");
  const auto given = options->find("headers");
  if (given == options->end() || given->is_null()) return headers;
  if (!given->is_object()) return make_error("field `options.headers` must be an object");
  for (const auto& [name, value] : given->items()) {
    // Numbers and booleans are kept as their JSON text, so 5 becomes "5"; null, arrays and objects
    // fail the call.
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

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// The end of the string starting at text[at] (its opening quote): the index
// after its closing quote, or npos.
std::size_t skip_string(std::string_view text, std::size_t at) {
  // A backslash skips the next character, so an escaped quote does not end the string.
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The end of the value starting at text[at], or npos. Nested arrays and
// objects are skipped by counting brackets, without recursion.
std::size_t skip_value(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  if (text[at] == '"') return skip_string(text, at);
  // A scalar ends at the first comma, closing bracket or space; its text is not checked here.
  if (text[at] != '[' && text[at] != '{') {
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
           !is_space(text[at])) {
      ++at;
    }
    return at;
  }
  // Brackets are counted alike whatever their kind, and strings are skipped whole so brackets
  // inside them do not count: {"a":"]"} ends after its last }.
  std::size_t depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      i = skip_string(text, i);
      if (i == std::string_view::npos) return i;
      // Stepping back one makes the loop's ++i land right after the closing quote.
      --i;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// Only a flat run of "name": value members is followed; the scan stops at the first thing it
// cannot read and keeps what it found before.
CallEnvelope read_call_envelope(std::string_view text) {
  CallEnvelope envelope;
  std::size_t at = skip_spaces(text, 0);
  if (at >= text.size() || text[at] != '{') return envelope;
  at = skip_spaces(text, at + 1);
  while (at < text.size() && text[at] == '"') {
    const std::size_t name_end = skip_string(text, at);
    if (name_end == std::string_view::npos) break;
    // The name lies between the quotes with escapes left as written, so an escaped name matches
    // neither member.
    const std::string_view name = text.substr(at + 1, name_end - at - 2);
    at = skip_spaces(text, name_end);
    if (at >= text.size() || text[at] != ':') break;
    const std::size_t value_start = skip_spaces(text, at + 1);
    const std::size_t value_end = skip_value(text, value_start);
    if (value_end == std::string_view::npos) break;
    const std::string_view value = text.substr(value_start, value_end - value_start);
    if (name == "error") {
      std::uint32_t id = 0;
      // Taken only when the whole value is a decimal that fits 32 bits: 7 gives 7, while 7.0, -1
      // or "7" give none.
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), id);
      if (failure == std::errc() && end == value.data() + value.size()) envelope.error = id;
    } else if (name == protocol::kInvokeKeyMember && value.size() >= 2 && value.front() == '"' &&
               value.find('\\') == std::string_view::npos) {
      // A key with no backslash can be cut from between its quotes without unescaping.
      envelope.invoke_key = std::string(value.substr(1, value.size() - 2));
    }
    at = skip_spaces(text, value_end);
    if (at >= text.size() || text[at] != ',') break;
    at = skip_spaces(text, at + 1);
  }
  return envelope;
}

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
  // Written as a JSON string literal, so quotes or newlines in the text cannot break the script.
  return "console.error(" + to_json_text(Json(std::string(text))) + ");";
}

namespace {

std::string too_large_text(std::size_t size, std::size_t limit) {
  return "the answer of " + std::to_string(size) + " bytes is larger than the limit of " +
         std::to_string(limit) + " bytes";
}

}  // namespace

std::string message_answer_script(std::uint32_t callback, std::uint32_t error,
                                  const Answer& answer) {
  std::string script =
      run_callback_script(answer.ok() ? callback : error, answer_expression(answer));
  // The limit applies to the finished script; a 70000000-byte script is replaced by an error to
  // the error id naming 70000000 and 67108864 bytes.
  if (script.size() <= protocol::kMaxMessageAnswerBytes) return script;
  return run_callback_script(
      error, to_json_text(Json(too_large_text(script.size(), protocol::kMaxMessageAnswerBytes))));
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
  // Oversized data likewise becomes an error value addressed to the error id.
  if (data.size() <= protocol::kMaxMessageAnswerBytes) return data;
  return "{\"callback\":" + std::to_string(error) + ",\"value\":" +
         to_json_text(Json(too_large_text(data.size(), protocol::kMaxMessageAnswerBytes))) + "}";
}

std::string console_error_data(std::string_view text) {
  return "{\"console\":" + to_json_text(Json(std::string(text))) + "}";
}

}  // namespace zentario::bridge
