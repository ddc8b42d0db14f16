/*
 * Finds headers by name with ASCII letters compared case-insensitively; other bytes must match
 * exactly.
 */
#include "bridge/headers.h"

#include <algorithm>

namespace zentario::bridge {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::optional<std::string_view> find_header(const host::Headers& headers, std::string_view name) {
  // A linear scan; with repeated names the first in container order wins.
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace zentario::bridge
