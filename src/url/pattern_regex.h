// Regular expressions of URL patterns, on PCRE2 (8-bit code units, UTF-8).
// The options come as close to JavaScript's Unicode ('u') mode as PCRE2 allows:
// UTF, \u{...} and \uXXXX escapes, '$' only at the very end, '.' not matching
// line terminators, ASCII-only \d and \w. Matching has work limits, so a
// pathological expression fails with an error instead of running for ever.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace zentario::url {

class PatternRegex {
 public:
  // A successful match: the text of each capture group, in order (group 0, the
  // whole match, is not included); nullopt for a group that did not take part.
  using Captures = std::vector<std::optional<std::string>>;

  // Compiles `source` (UTF-8). Fails with PCRE2's message and offset.
  static Expected<PatternRegex> compile(std::string_view source, bool ignore_case);

  // Runs the expression on `subject` (UTF-8). nullopt when it does not match;
  // an error when matching hit a work limit or the subject is unusable.
  Expected<std::optional<Captures>> exec(std::string_view subject) const;
  // Only whether it matches (no capture texts are copied).
  Expected<bool> test(std::string_view subject) const;

 private:
  struct Compiled;
  explicit PatternRegex(std::shared_ptr<const Compiled> compiled, std::size_t captures)
      : compiled_(std::move(compiled)), capture_count_(captures) {}

  // Compiled code is immutable and shared between copies and threads; each
  // match makes its own match data.
  std::shared_ptr<const Compiled> compiled_;
  std::size_t capture_count_ = 0;
};

}  // namespace zentario::url
