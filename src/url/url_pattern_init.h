// The URL Pattern Standard's dictionary form of a pattern or an input
// (URLPatternInit) and its processing
// (https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit).
#pragma once

#include <optional>
#include <string>

#include "base/expected.h"

namespace zentario::url {

// Absent members are nullopt. Component texts are without their separators
// ("https", not "https:"; "q=1", not "?q=1"); a leading "?" or "#" and a
// trailing ":" are tolerated, as in the standard.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;

  friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

namespace pattern {

// "pattern" keeps component texts as they are (they are pattern syntax);
// "url" canonicalises them as URL components.
enum class InitType { Pattern, Url };

// Fills the components from the base URL, resolves a relative pathname
// against it, and (for Url) canonicalises. Components neither given nor
// inherited take their value from `defaults`.
Expected<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                      const UrlPatternInit& defaults);

}  // namespace pattern
}  // namespace zentario::url
