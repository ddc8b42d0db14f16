// Canonicalisation of URL pattern components
// (https://urlpattern.spec.whatwg.org/#canon): each runs the URL Standard's
// own steps (mostly the basic URL parser with a state override) on a
// component's text, so fixed pattern text and matched URLs agree byte for byte.
// Each fails where the URL parser would.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace zentario::url::pattern {

Expected<std::string> canonicalize_protocol(std::string_view value);
Expected<std::string> canonicalize_username(std::string_view value);
Expected<std::string> canonicalize_password(std::string_view value);
Expected<std::string> canonicalize_hostname(std::string_view value);
// For hostname patterns starting "[": only hex digits, ":", "[" and "]",
// lower-cased.
Expected<std::string> canonicalize_ipv6_hostname(std::string_view value);
Expected<std::string> canonicalize_port(std::string_view value,
                                        std::optional<std::string_view> protocol = {});
Expected<std::string> canonicalize_pathname(std::string_view value);
Expected<std::string> canonicalize_opaque_pathname(std::string_view value);
Expected<std::string> canonicalize_search(std::string_view value);
Expected<std::string> canonicalize_hash(std::string_view value);

}  // namespace zentario::url::pattern
