// UTF-8 helpers shared by the parser files (not part of the public surface).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentario::url::detail {

// Length of the longest prefix of `bytes` that is valid UTF-8.
std::size_t valid_utf8_prefix(std::string_view bytes);

// Appends `bytes` to `out`, each maximal invalid subpart replaced by U+FFFD.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// Decodes `bytes` as UTF-8 into code points; false if not valid UTF-8.
bool decode_utf8(std::string_view bytes, std::u32string& out);

// Appends the UTF-8 form of the scalar value `cp`.
void append_utf8(std::string& out, char32_t cp);

inline bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace zentario::url::detail
