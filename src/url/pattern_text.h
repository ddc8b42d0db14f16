// Code-point helpers for the URL pattern files. Their input is always valid
// UTF-8 (pattern text is decoded leniently before it gets here).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zentario::url::pattern {

// The code point at byte offset `pos` of valid UTF-8 text; `next` receives the
// offset just after it.
char32_t code_point_at(std::string_view text, std::size_t pos, std::size_t& next);

// The last code point of non-empty valid UTF-8 text.
char32_t last_code_point(std::string_view text);

// Whether `cp` may appear in a group name: ID_Start, "$" or "_" first, then
// ID_Continue, "$", ZWNJ or ZWJ (as JavaScript identifiers).
bool is_valid_name_code_point(char32_t cp, bool first);

// The pieces one after the other (also keeps GCC 12's -O3 -Wrestrict false
// positives on "literal" + std::string away).
inline void append_all(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.append(piece);
}
inline std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  append_all(out, pieces);
  return out;
}

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace zentario::url::pattern
