// Glob patterns for window and web view labels: '*' matches any run of
// characters, '?' one character, '\' makes the next character literal;
// everything else matches itself.
#pragma once

#include <string_view>

namespace zentario::bridge {

bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace zentario::bridge
