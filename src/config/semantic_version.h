// Semantic versions (https://semver.org/, version 2.0.0): major.minor.patch
// with optional pre-release and build parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace zentario::config {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after '-'
  std::vector<std::string> build;        // dot-separated identifiers after '+'

  // Fails with a text naming what is wrong; accepts nothing around the
  // version (no leading "v", no spaces).
  static Expected<SemanticVersion> parse(std::string_view text);

  // The canonical text; parse(v.to_string()) gives v back.
  std::string to_string() const;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

}  // namespace zentario::config
