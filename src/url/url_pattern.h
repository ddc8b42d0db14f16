// URL patterns by the WHATWG URL Pattern Standard (https://urlpattern.spec.whatwg.org/):
// compiled from a constructor string ("https://*.example.com/api/:name") or a
// dictionary of components, and tested against URLs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "url/pattern_compiler.h"
#include "url/url_pattern_init.h"

namespace zentario::url {

class Url;

struct UrlPatternOptions {
  bool ignore_case = false;  // applies to pathname, search and hash
};

// What exec() gives for a match: the inputs it was given and, per component,
// the component's input and named groups.
struct UrlPatternResult {
  pattern::ComponentResult protocol;
  pattern::ComponentResult username;
  pattern::ComponentResult password;
  pattern::ComponentResult hostname;
  pattern::ComponentResult port;
  pattern::ComponentResult pathname;
  pattern::ComponentResult search;
  pattern::ComponentResult hash;
};

// A URL to match: a URL string with an optional base, or a dictionary.
struct UrlPatternInput {
  UrlPatternInput(std::string_view address,  // NOLINT: implicit on purpose
                  std::optional<std::string_view> base_address = {})
      : url(std::string(address)),
        base(base_address ? std::optional<std::string>(*base_address) : std::nullopt) {}
  UrlPatternInput(UrlPatternInit input) : init(std::move(input)) {}  // NOLINT: implicit on purpose

  std::optional<std::string> url;
  std::optional<std::string> base;
  std::optional<UrlPatternInit> init;
};

class UrlPattern {
 public:
  // From a constructor string; a relative one ("/api/*") needs `base`.
  // Fails where the standard's constructor throws.
  static Expected<UrlPattern> compile(std::string_view constructor_string,
                                      std::optional<std::string_view> base = {},
                                      UrlPatternOptions options = {});
  // From components; absent ones match anything ("*").
  static Expected<UrlPattern> compile(const UrlPatternInit& init, UrlPatternOptions options = {});

  // Whether `input` matches. False when it is not a valid URL. An error only
  // where the standard's test() throws (a dictionary input given with a base)
  // or when a regular expression exceeded its work limit.
  Expected<bool> test(const UrlPatternInput& input) const;
  // The same for an already parsed URL.
  Expected<bool> test(const Url& url) const;
  // The match with its groups, nullopt when there is none; errors as test().
  Expected<std::optional<UrlPatternResult>> exec(const UrlPatternInput& input) const;

  // The canonical pattern text of each component.
  const std::string& protocol() const { return components_[0].pattern_string; }
  const std::string& username() const { return components_[1].pattern_string; }
  const std::string& password() const { return components_[2].pattern_string; }
  const std::string& hostname() const { return components_[3].pattern_string; }
  const std::string& port() const { return components_[4].pattern_string; }
  const std::string& pathname() const { return components_[5].pattern_string; }
  const std::string& search() const { return components_[6].pattern_string; }
  const std::string& hash() const { return components_[7].pattern_string; }
  bool has_regexp_groups() const;

 private:
  using Components = std::vector<pattern::Component>;  // the eight, in order
  explicit UrlPattern(Components components) : components_(std::move(components)) {}

  // The eight component inputs of `input`, nullopt when it is no valid URL.
  Expected<std::optional<std::array<std::string, 8>>> component_inputs(
      const UrlPatternInput& input) const;
  Expected<bool> test_components(const std::array<std::string, 8>& inputs) const;

  Components components_;
};

}  // namespace zentario::url
