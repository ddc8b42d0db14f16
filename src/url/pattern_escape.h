// Escaping for URL patterns: text made literal inside a regular expression,
// and text made literal inside pattern syntax.
#pragma once

#include <string>
#include <string_view>

namespace zentario::url::pattern {

// Backslash before each of . + * ? ^ $ { } ( ) [ ] | / \ .
std::string escape_regexp_string(std::string_view text);

// Backslash before each of + * ? : { } ( ) \ .
std::string escape_pattern_string(std::string_view text);

}  // namespace zentario::url::pattern
