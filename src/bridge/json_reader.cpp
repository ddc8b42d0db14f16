#include "bridge/json_reader.h"

#include <optional>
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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at text[at] (the backslash), or -1.
int escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_value(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> replace_lone_surrogates(std::string_view text) {
  constexpr std::string_view kReplacement = "\\ufffd";
  std::optional<std::string> out;
  std::size_t copied = 0;  // text before this is in out already
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\') continue;
    const int unit = escaped_unit(text, i);
    if (unit < 0) {
      ++i;  // a two-character escape (or an invalid one, left to the parser)
      continue;
    }
    if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(text, i + 6))) {
      i += 11;  // a proper pair
      continue;
    }
    if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      if (!out) out.emplace();
      out->append(text.substr(copied, i - copied));
      out->append(kReplacement);
      copied = i + 6;
    }
    i += 5;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

namespace {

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
    // Browsers read a lone surrogate escape as U+FFFD; so does the host.
    if (auto replaced = replace_lone_surrogates(text)) return nlohmann::json::parse(*replaced);
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return make_error(without_error_code(e.what()));
  }
}

}  // namespace zentario::bridge
