/*
 * Parses and prints semantic versions of the form major.minor.patch, with optional "-pre-release"
 * and "+build" parts. parse splits off the build part first, then the pre-release part, then
 * checks that exactly two dots remain and reads three numbers. Each step returns the first error
 * it finds. to_string rebuilds the text from the fields, joining identifiers with dots.
 */
#include "config/semantic_version.h"

#include <limits>

namespace zentario::config {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric field: digits only, no leading zero, fits in 64 bits.
Expected<std::uint64_t> parse_number(std::string_view text, std::string_view field) {
  const std::string name(field);
  if (text.empty()) return make_error(name + " version is empty");
  if (!all_digits(text))
    return make_error(name + " version is not a number: '" + std::string(text) + "'");
  // A lone "0" is allowed; "01" is not.
  if (text.size() > 1 && text.front() == '0') {
    return make_error(name + " version has a leading zero: '" + std::string(text) + "'");
  }
  std::uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Refuses a step that would pass 2^64-1. For "18446744073709551616", at the last digit value
    // is 1844674407370955161 and (max - 6) / 10 is 1844674407370955160, so it fails; with a final
    // 5 the bound is 1844674407370955161 and the result is exactly the maximum.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return make_error(name + " version is too large: '" + std::string(text) + "'");
    }
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric pre-release
// identifiers may not have leading zeros (build identifiers may).
Expected<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view part,
                                                     bool numeric_without_leading_zero) {
  const std::string name(part);
  std::vector<std::string> identifiers;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // With no dot left, the view runs to the end of the text.
    const std::string_view identifier =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches an empty part, a leading or trailing dot and "a..b", so "1.0.0-" fails.
    if (identifier.empty()) return make_error(name + " has an empty identifier");
    for (char c : identifier) {
      if (!is_identifier_char(c)) {
        return make_error(name + " has an invalid character in '" + std::string(identifier) + "'");
      }
    }
    // Only all-digit identifiers are checked: "01" fails as a pre-release identifier, while "0a"
    // and a build "01" pass.
    if (numeric_without_leading_zero && identifier.size() > 1 && identifier.front() == '0' &&
        all_digits(identifier)) {
      return make_error(name + " identifier has a leading zero: '" + std::string(identifier) + "'");
    }
    identifiers.emplace_back(identifier);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return identifiers;
}

std::string join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += '.';
    text += part;
  }
  return text;
}

}  // namespace

Expected<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return make_error("empty version");
  SemanticVersion version;

  // Build first: '+' ends the pre-release part, which may contain '-'.
  std::string_view core = text;
  // For "1.2.3-beta-2+exp.sha" the build is {"exp", "sha"} and the core becomes "1.2.3-beta-2".
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(core.substr(plus + 1), "build metadata", false);
    if (!build) return make_error(build.error());
    version.build = std::move(*build);
    core = core.substr(0, plus);
  }
  // The first '-' of what remains starts the pre-release, so "beta-2" keeps its own dash.
  if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    auto pre = parse_identifiers(core.substr(dash + 1), "pre-release", true);
    if (!pre) return make_error(pre.error());
    version.pre_release = std::move(*pre);
    core = core.substr(0, dash);
  }

  const std::size_t first_dot = core.find('.');
  const std::size_t second_dot =
      first_dot == std::string_view::npos ? std::string_view::npos : core.find('.', first_dot + 1);
  if (second_dot == std::string_view::npos ||
      core.find('.', second_dot + 1) != std::string_view::npos) {
    return make_error("expected major.minor.patch in '" + std::string(text) + "'");
  }
  auto major = parse_number(core.substr(0, first_dot), "major");
  if (!major) return make_error(major.error());
  auto minor = parse_number(core.substr(first_dot + 1, second_dot - first_dot - 1), "minor");
  if (!minor) return make_error(minor.error());
  auto patch = parse_number(core.substr(second_dot + 1), "patch");
  if (!patch) return make_error(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  // Since parse refuses leading zeros and copies identifiers verbatim, a text that parsed prints
  // back unchanged.
  if (!pre_release.empty()) text += '-' + join(pre_release);
  if (!build.empty()) text += '+' + join(build);
  return text;
}

}  // namespace zentario::config
