/*
 * Turns a parsed part list into the two forms a compiled component keeps: an anchored regular
 * expression whose capturing groups line up with the non-fixed parts, and canonical pattern text.
 * compile_component parses the input, checks the syntax of every regexp part, then generates and
 * compiles the expression. It also records, for each group, whether an empty capture means the
 * group took no part. match_component runs the expression and pairs the captures with the group
 * names in the order generate_regular_expression pushed them.
 */
#include "url/pattern_compiler.h"

#include "url/pattern_escape.h"
#include "url/pattern_regexp_syntax.h"
#include "url/pattern_text.h"

namespace zentario::url::pattern {

// Fixed text never captures, and every other part pushes its name and opens one capturing group of
// its own. Capture i therefore belongs to names[i], unless a regexp part adds groups inside its
// own text.
std::pair<std::string, std::vector<std::string>> generate_regular_expression(
    const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result = "^";
  std::vector<std::string> names;
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_regexp_string(part.value);
      } else {
        // A modified fixed part is wrapped without capturing, e.g. "(?:abc)?".
        append_all(result, {"(?:", escape_regexp_string(part.value), ")"});
        result += modifier;
      }
      continue;
    }
    names.push_back(part.name);
    std::string regexp_value = part.value;
    // The parser clears the value of wildcard parts, so their regexp is regenerated here from the
    // options.
    if (part.type == PartType::SegmentWildcard) {
      regexp_value = segment_wildcard_regexp(options);
    } else if (part.type == PartType::FullWildcard) {
      regexp_value = kFullWildcardRegexp;
    }
    const bool single =
        part.modifier == PartModifier::None || part.modifier == PartModifier::Optional;
    if (part.prefix.empty() && part.suffix.empty()) {
      if (single) {
        append_all(result, {"(", regexp_value, ")"});
        result += modifier;
      } else {
        // A repeated group without prefix or suffix becomes "((?:v)+)", so the single capture
        // spans every repetition and not just the last one.
        append_all(result, {"((?:", regexp_value, ")"});
        result += modifier;
        result += ")";
      }
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (single) {
      // With prefix "/", delimiter "/" and an optional segment wildcard, this gives
      // "(?:\/([^\/]+?))?".
      append_all(result, {"(?:", prefix, "(", regexp_value, ")", suffix, ")"});
      result += modifier;
      continue;
    }
    // Repeated group with a prefix or suffix: the capture spans all
    // repetitions, joined by suffix + prefix.
    append_all(result, {"(?:", prefix, "((?:", regexp_value, ")(?:", suffix, prefix,
                        "(?:", regexp_value, "))*)", suffix, ")"});
    // ZeroOrMore makes the whole wrapper optional. OneOrMore adds nothing, because the inner "*"
    // already allows the further repetitions.
    if (part.modifier == PartModifier::ZeroOrMore) result += "?";
  }
  result += "$";
  return {std::move(result), std::move(names)};
}

// Each non-fixed part is wrapped in "{...}" only where writing it bare would parse back
// differently.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_pattern_string(part.value);
      } else {
        append_all(result, {"{", escape_pattern_string(part.value), "}"});
        result += modifier_text(part.modifier);
      }
      continue;
    }
    // Unnamed groups get numeric names ("0", "1", ...), which are never written as ":name".
    const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
    // A suffix, or a prefix other than the options' prefix, can only be written inside braces.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A bare ":foo" followed by fixed text starting with a name character, such as "bar", would
    // parse back as ":foobar". Followed by an unnamed group, its regexp would attach to foo.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::FixedText) {
        std::size_t after = 0;
        needs_grouping = !next->value.empty() &&
                         is_valid_name_code_point(code_point_at(next->value, 0, after), false);
      } else {
        needs_grouping = !next->name.empty() && is_ascii_digit(next->name[0]);
      }
    }
    // With fixed text "a/" before an unprefixed ":id", the bare form "a/:id" would parse the "/"
    // as the part's prefix; braces keep it in the fixed text.
    if (!needs_grouping && part.prefix.empty() && previous &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options.prefix.empty() &&
        last_code_point(previous->value) == last_code_point(options.prefix)) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) append_all(result, {":", part.name});
    if (part.type == PartType::Regexp) {
      append_all(result, {"(", part.value, ")"});
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      append_all(result, {"(", segment_wildcard_regexp(options), ")"});
    } else if (part.type == PartType::FullWildcard) {
      // "*" is used unless it would parse back as the modifier of a bare, unmodified previous
      // group; in that case the explicit regexp form is written instead.
      if (!custom_name &&
          (!previous || previous->type == PartType::FixedText ||
           previous->modifier != PartModifier::None || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexp;
        result += ")";
      }
    }
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty()) {
      std::size_t after = 0;
      // A suffix starting with a name character right after ":name" would extend the name, so a
      // backslash is written before it.
      if (is_valid_name_code_point(code_point_at(part.suffix, 0, after), false)) result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier_text(part.modifier);
  }
  return result;
}

Expected<Component> compile_component(std::string_view input, const EncodingCallback& encode,
                                      const PatternOptions& options) {
  // Regexp parts are checked against JavaScript regexp syntax before the expression is compiled.
  auto parts = parse_pattern_string(input, options, encode);
  if (!parts) return make_error(parts.error());
  for (const Part& part : parts.value()) {
    if (part.type != PartType::Regexp) continue;
    if (auto checked = check_javascript_regexp_syntax(part.value); !checked) {
      return make_error(checked.error());
    }
  }
  auto [regexp_string, names] = generate_regular_expression(parts.value(), options);
  auto regex = PatternRegex::compile(regexp_string, options.ignore_case);
  if (!regex) return make_error(regex.error());
  bool has_regexp_groups = false;
  std::vector<bool> empty_is_unmatched;
  for (const Part& part : parts.value()) {
    if (part.type == PartType::Regexp) has_regexp_groups = true;
    if (part.type != PartType::FixedText) {
      // One entry per non-fixed part, in the same order as names. Only an optional group with no
      // prefix or suffix is the bare "(x)?" case that the field's comment describes.
      empty_is_unmatched.push_back(part.modifier == PartModifier::Optional && part.prefix.empty() &&
                                   part.suffix.empty());
    }
  }
  return Component{generate_pattern_string(parts.value(), options), std::move(regex.value()),
                   std::move(names), std::move(empty_is_unmatched), has_regexp_groups};
}

Expected<std::optional<ComponentResult>> match_component(const Component& component,
                                                         std::string_view input) {
  auto captures = component.regex.exec(input);
  if (!captures) return make_error(captures.error());
  // No match gives an empty optional, not an error.
  if (!captures.value()) return std::optional<ComponentResult>();
  ComponentResult result{std::string(input), {}};
  const auto& texts = *captures.value();
  // A regexp part may add groups of its own (named ones); only the part
  // groups have names here.
  for (std::size_t i = 0; i < component.group_names.size() && i < texts.size(); ++i) {
    // A capture that is already absent stays nullopt; an empty one becomes nullopt only where
    // empty_is_unmatched marks the group.
    const bool unmatched = texts[i] && texts[i]->empty() && component.empty_is_unmatched[i];
    result.groups.emplace_back(component.group_names[i], unmatched ? std::nullopt : texts[i]);
  }
  return std::optional<ComponentResult>(std::move(result));
}

}  // namespace zentario::url::pattern
