/*
 * Puts a backslash before every character of the text found in a special set; the two public
 * functions differ only in that set, and other bytes pass through unchanged.
 */
#include "url/pattern_escape.h"

namespace zentario::url::pattern {
namespace {

std::string escape(std::string_view text, std::string_view specials) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (specials.find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace

std::string escape_regexp_string(std::string_view text) { return escape(text, ".+*?^${}()[]|/\\"); }

std::string escape_pattern_string(std::string_view text) { return escape(text, "+*?:{}()\\"); }

}  // namespace zentario::url::pattern
