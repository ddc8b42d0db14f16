// The URL Pattern Standard's constructor string parser
// (https://urlpattern.spec.whatwg.org/#constructor-string-parsing): a whole
// pattern such as "https://*.example.com/api/*" split into its components,
// each still pattern text.
#pragma once

#include <string_view>

#include "base/expected.h"
#include "url/url_pattern_init.h"

namespace zentario::url::pattern {

// `input` must be valid UTF-8.
Expected<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace zentario::url::pattern
