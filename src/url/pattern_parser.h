// The URL Pattern Standard's pattern parser
// (https://urlpattern.spec.whatwg.org/#parsing-pattern-strings): one
// component's pattern text to a list of parts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace zentario::url::pattern {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
  PartType type = PartType::FixedText;
  std::string value;  // fixed text, or the regexp of a Regexp part
  PartModifier modifier = PartModifier::None;
  std::string name;  // group name; "" for fixed text
  std::string prefix;
  std::string suffix;
};

// What separates segments of a component and which prefix is implied before
// a group: "" and "" by default, "." and "" for hostnames, "/" and "/" for
// pathnames.
struct PatternOptions {
  std::string delimiter;
  std::string prefix;
  bool ignore_case = false;
};

// Canonicalises the fixed text of a component (the component's
// canonicalisation as the standard defines it); may fail.
using EncodingCallback = std::function<Expected<std::string>(std::string_view)>;

// `input` must be valid UTF-8.
Expected<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                 const PatternOptions& options,
                                                 const EncodingCallback& encode);

// "[^" + delimiter + "]+?", the regexp of a plain ":name" group.
std::string segment_wildcard_regexp(const PatternOptions& options);
inline constexpr std::string_view kFullWildcardRegexp = ".*";

// The modifier's text: "", "?", "*" or "+".
std::string_view modifier_text(PartModifier modifier);

}  // namespace zentario::url::pattern
