/*
 * Parses a lock holder's written process id.
 */
#include "host/profile_lock.h"

#include <charconv>

namespace zentario::host {

std::optional<long> written_holder(std::string_view text) {
  long holder = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), holder);
  // Trailing text is ignored; ids at or below zero count as none.
  if (error != std::errc() || end == text.data() || holder <= 0) return std::nullopt;
  return holder;
}

}  // namespace zentario::host
