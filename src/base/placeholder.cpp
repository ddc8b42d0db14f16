/*
 * Replaces the placeholder by scanning the text left to right and copying the parts between
 * matches, followed by the rest after the last match.
 */
#include "base/placeholder.h"

namespace zentario {

std::string fill_placeholder(std::string_view text, std::string_view placeholder,
                             std::string_view value) {
  std::string filled;
  filled.reserve(text.size());
  std::size_t from = 0;
  // An empty placeholder is found at every position without moving from, so it is skipped and the
  // text is copied unchanged.
  if (!placeholder.empty()) {
    for (auto found = text.find(placeholder); found != std::string_view::npos;
         found = text.find(placeholder, from)) {
      filled.append(text.substr(from, found - from));
      filled.append(value);
      // The search resumes after the whole match, so matches never overlap: "aaa" with placeholder
      // "aa" gives value followed by "a".
      from = found + placeholder.size();
    }
  }
  filled.append(text.substr(from));
  return filled;
}

}  // namespace zentario
