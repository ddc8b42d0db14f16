/*
 * Matches a label pattern in one pass, going back to the last star when a literal fails.
 */
#include "bridge/glob.h"

#include <cstddef>

namespace zentario::bridge {

bool glob_matches(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point (the last '*'): linear in
  // practice and never exponential.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
      continue;
    }
    if (p < pattern.size()) {
      // A lone trailing backslash matches itself; escaped '?' or '*' is literal.
      const bool escaped = pattern[p] == '\\' && p + 1 < pattern.size();
      const char want = escaped ? pattern[p + 1] : pattern[p];
      if ((!escaped && want == '?') || want == text[t]) {
        p += escaped ? 2 : 1;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    // "a*c" on "abxc": the star grows by one character per failed retry until 'c' matches.
    p = star + 1;
    t = ++star_text;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Only stars may remain once the text ends, so "ab*" matches "ab" but "ab?" does not.
  return p == pattern.size();
}

}  // namespace zentario::bridge
