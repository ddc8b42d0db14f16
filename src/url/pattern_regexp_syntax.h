// Keeps the regular-expression groups of URL patterns to JavaScript's syntax
// (Unicode mode). PCRE2 accepts more (recursion, possessive quantifiers,
// backtracking verbs, Perl escapes such as \H or \Q); a pattern written with
// those would compile here and fail in a browser, so it fails here too.
#pragma once

#include <string_view>

#include "base/expected.h"

namespace zentario::url::pattern {

Expected<void> check_javascript_regexp_syntax(std::string_view regexp);

}  // namespace zentario::url::pattern
