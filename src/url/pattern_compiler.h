// One URL pattern component compiled: its part list turned into a regular
// expression and back into canonical pattern text
// (https://urlpattern.spec.whatwg.org/#compile-a-component).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "url/pattern_parser.h"
#include "url/pattern_regex.h"

namespace zentario::url::pattern {

struct Component {
  std::string pattern_string;  // canonical pattern text, as the pattern's getters give it
  PatternRegex regex;
  std::vector<std::string> group_names;
  // Per group: an empty capture means the group took no part. JavaScript
  // rejects an empty pass through an optional group ("(x)?"), leaving it
  // undefined, where PCRE2 captures the empty string.
  std::vector<bool> empty_is_unmatched;
  bool has_regexp_groups = false;
};

// A matched component: its input and each named group's text (nullopt when
// an optional group took no part).
struct ComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

Expected<Component> compile_component(std::string_view input, const EncodingCallback& encode,
                                      const PatternOptions& options);

// The anchored regular expression of a part list and its group names in order.
std::pair<std::string, std::vector<std::string>> generate_regular_expression(
    const std::vector<Part>& parts, const PatternOptions& options);

// Canonical pattern text of a part list.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// Runs a component on its input: nullopt when it does not match, an error when
// matching failed.
Expected<std::optional<ComponentResult>> match_component(const Component& component,
                                                         std::string_view input);

}  // namespace zentario::url::pattern
