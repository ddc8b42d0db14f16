// Page text placed in markup (HTML, XML, desktop notification bodies) so that
// it shows as typed: the markup characters become entities and control
// characters that markup cannot hold become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace zentario {

// Appends text with & < > " ' as entities; tab, line feed and carriage
// return stay, other C0 controls become U+FFFD.
void append_markup_escaped(std::string& out, std::string_view text);

inline std::string markup_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_markup_escaped(out, text);
  return out;
}

}  // namespace zentario
