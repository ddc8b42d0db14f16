#include "bridge/json_reader.h"

#include <string>

namespace zentario::bridge {
namespace {

// The deepest nesting of arrays and objects, outside strings. Invalid JSON
// may give any figure; the parser reports it afterwards.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
std::string without_error_code(std::string text) {
  if (!text.empty() && text.front() == '[') {
    const auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

Expected<nlohmann::json> read_json(std::string_view text) {
  if (text.size() > kMaxPayloadBytes) {
    return make_error("JSON text of " + std::to_string(text.size()) +
                      " bytes is larger than the limit of " + std::to_string(kMaxPayloadBytes) +
                      " bytes");
  }
  if (nesting_depth(text) > kMaxJsonDepth) {
    return make_error("JSON nesting is deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return make_error(without_error_code(e.what()));
  }
}

}  // namespace zentario::bridge
