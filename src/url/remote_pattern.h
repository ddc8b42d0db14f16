// Remote address patterns of the access list: URL patterns written as
// constructor strings, with the access list's defaults for what they leave out.
#pragma once

#include <string_view>

#include "base/expected.h"
#include "url/url_pattern.h"

namespace zentario::url {

// Parses `pattern_text` as a URL Pattern constructor string; an absent or
// empty search or hash becomes "*", an absent, empty or "/" pathname becomes
// "*"; then compiles it. A pattern that does not compile (including one with
// no protocol, which would need a base URL) is an error naming the reason.
Expected<UrlPattern> compile_remote_pattern(std::string_view pattern_text);

// Tests a full page address. Anything that goes wrong while testing counts as
// no match.
bool remote_pattern_matches(const UrlPattern& pattern, std::string_view address);
bool remote_pattern_matches(const UrlPattern& pattern, const Url& address);

}  // namespace zentario::url
