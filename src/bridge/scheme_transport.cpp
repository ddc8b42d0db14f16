/*
 * Turns a custom-scheme POST into a CallRequest, and a call's Answer into a SchemeResponse.
 * read_scheme_request checks, in order, the body size limit and the invoke-key, Origin, callback
 * and error headers. It then decodes the body by its Content-Type (raw bytes or JSON) and takes
 * the command name from the URI path. The first step that fails supplies the error text. The
 * invoke key is copied out and its header removed before the headers go to the call, and
 * answer_response reports the outcome in a header, replacing an oversized answer with a JSON error
 * text.
 */
#include "bridge/scheme_transport.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "bridge/headers.h"
#include "bridge/json_reader.h"
#include "bridge/protocol.h"
#include "url/url.h"

namespace zentario::bridge {
namespace {

constexpr std::string_view kOriginHeader = "Origin";
constexpr std::string_view kContentTypeHeader = "Content-Type";

// Header values must be visible ASCII (with spaces and tabs), as HTTP text.
bool is_header_text(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Rejects every control byte except tab, DEL (0x7f), and every byte from 0x80 up; the unsigned
    // cast keeps high bytes from reading as negative chars.
    if ((byte < 0x20 && byte != '\t') || byte >= 0x7f) return false;
  }
  return true;
}

Expected<std::string_view> text_header(const host::Headers& headers, std::string_view name) {
  const auto value = find_header(headers, name);
  // Absence and bad text give different messages, for example "missing Origin header" against
  // "Origin header value must be a string".
  if (!value) return make_error("missing " + std::string(name) + " header");
  if (!is_header_text(*value)) {
    return make_error(std::string(name) + " header value must be a string");
  }
  return *value;
}

Expected<std::uint32_t> id_header(const host::Headers& headers, std::string_view name) {
  auto value = text_header(headers, name);
  if (!value) return make_error(value.error());
  std::uint32_t id = 0;
  const char* first = value->data();
  const char* last = first + value->size();
  // from_chars into uint32_t rejects a sign, leading spaces and values above 4294967295; the end
  // check rejects trailing text, so "42" gives 42 but "42 " and "0x2A" fail.
  const auto [end, error] = std::from_chars(first, last, id);
  if (value->empty() || error != std::errc() || end != last) {
    return make_error(std::string(name) + " header value must be a numeric string");
  }
  return id;
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The punctuation allowed in HTTP tokens; '/' is not among it, so mime_essence rejects a second
  // slash.
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The MIME type's essence ("type/subtype", lower case), or nullopt when the
// text is no MIME type. Parameters are not checked.
std::optional<std::string> mime_essence(std::string_view text) {
  // Only the text before the first ';' counts, so " Text/HTML ; charset=utf-8" trims to
  // "Text/HTML".
  const std::string_view essence = trim(text.substr(0, text.find(';')));
  const auto slash = essence.find('/');
  // Refuses "text", "/html" and "text/": no slash, or an empty side of it.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == essence.size()) {
    return std::nullopt;
  }
  std::string lower;
  for (std::size_t i = 0; i < essence.size(); ++i) {
    const char c = essence[i];
    if (i != slash && !is_token_char(c)) return std::nullopt;
    // Folds to lower case, so "Text/HTML" becomes "text/html" for the comparisons in read_body.
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower;
}

Expected<Payload> read_body(host::SchemeRequest& request) {
  const auto type = find_header(request.headers, kContentTypeHeader);
  // With no Content-Type header the body is taken as raw bytes.
  std::optional<std::string> essence = std::string("application/octet-stream");
  if (type) {
    // A header that is present but not HTTP text, or not a MIME type, is refused rather than
    // defaulted.
    if (!is_header_text(*type)) return make_error("unknown content type");
    essence = mime_essence(*type);
    if (!essence) return make_error("unknown content type");
  }
  // Moves the body into the payload, leaving request.body empty.
  if (*essence == "application/octet-stream") return Payload(std::move(request.body));
  if (*essence == "application/json") {
    auto json = read_json(request.body);
    if (!json) return make_error(json.error());
    return Payload(std::move(*json));
  }
  // Any other well-formed type, such as "text/plain", is named in the error.
  return make_error("content type " + *essence + " is not implemented");
}

}  // namespace

std::string command_from_uri(std::string_view uri) {
  std::string_view rest = uri;
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_of("/?#")));
  }
  // Without "://" the whole text is treated as the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return url::utf8_decode_lossy(url::percent_decode(rest));
}

Expected<CallRequest> read_scheme_request(host::SchemeRequest request) {
  // Checked before any header, so an oversized body fails whatever else is wrong.
  if (request.body.size() > kMaxPayloadBytes) {
    return make_error("request body of " + std::to_string(request.body.size()) +
                      " bytes is larger than the limit of " + std::to_string(kMaxPayloadBytes) +
                      " bytes");
  }
  auto key = text_header(request.headers, protocol::kInvokeKeyHeader);
  if (!key) return make_error(key.error());
  auto origin_text = text_header(request.headers, kOriginHeader);
  if (!origin_text) return make_error(origin_text.error());
  auto origin = url::Url::parse(*origin_text);
  if (!origin) return make_error("Origin header is not a valid URL");
  auto callback = id_header(request.headers, protocol::kCallbackHeader);
  if (!callback) return make_error(callback.error());
  auto error = id_header(request.headers, protocol::kErrorHeader);
  if (!error) return make_error(error.error());
  std::string invoke_key(*key);  // the view into the headers ends below
  // read_body moves the body out of request, so request.body is not used after this.
  auto body = read_body(request);
  if (!body) return make_error(body.error());

  // Modules see the caller's headers, but never the invoke key.
  host::Headers headers = std::move(request.headers);
  // The match ignores case, and every header with that name is removed, not only the first.
  std::erase_if(headers, [](const auto& header) {
    return ascii_iequals(header.first, protocol::kInvokeKeyHeader);
  });
  // request.uri is still intact here; only the headers and the body were moved out.
  return CallRequest{command_from_uri(request.uri),
                     *callback,
                     *error,
                     std::move(invoke_key),
                     std::move(*origin),
                     std::move(*body),
                     std::move(headers)};
}

host::SchemeResponse options_response() {
  // The preflight answer: the shared CORS headers, any request header allowed, and an empty body.
  host::SchemeResponse response{200, host::scheme_cors_headers(), {}};
  response.headers.emplace_back("Access-Control-Allow-Headers", "*");
  return response;
}

host::SchemeResponse method_not_allowed_response() {
  return host::plain_text_answer(405, "only POST and OPTIONS are allowed");
}

host::SchemeResponse answer_response(Answer answer) {
  bool ok = answer.ok();
  std::string body =
      answer.kind == Answer::Kind::Raw ? std::move(answer.bytes) : to_json_text(answer.value);
  // An oversized raw answer is replaced by JSON below, so it must not keep the octet-stream type.
  const bool raw =
      answer.kind == Answer::Kind::Raw && body.size() <= protocol::kMaxSchemeAnswerBytes;
  // The limit applies to the serialised size; the replacement is a JSON string naming both sizes,
  // and the outcome is forced to error.
  if (body.size() > protocol::kMaxSchemeAnswerBytes) {
    ok = false;
    body = to_json_text(Json("the answer of " + std::to_string(body.size()) +
                             " bytes is larger than the limit of " +
                             std::to_string(protocol::kMaxSchemeAnswerBytes) + " bytes"));
  }
  host::SchemeResponse response{200, host::scheme_cors_headers(), std::move(body)};
  // The outcome travels in this header because the status is 200 for both ok and error answers.
  response.headers.emplace_back(protocol::kResponseHeader, ok ? "ok" : "error");
  response.headers.emplace_back("Content-Type",
                                raw ? "application/octet-stream" : "application/json");
  return response;
}

}  // namespace zentario::bridge
