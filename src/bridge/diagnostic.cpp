/*
 * Writes one diagnostic line to standard error, cut short and with only printable ASCII kept.
 */
#include "bridge/diagnostic.h"

#include <cstdio>

namespace zentario::bridge {

void log_diagnostic(std::string_view text) noexcept {
  constexpr std::size_t kMaxLength = 300;
  // Room for at most 300 kept characters and the terminating zero.
  char line[kMaxLength + 1];
  std::size_t length = 0;
  for (const char c : text.substr(0, kMaxLength))
    line[length++] = (c >= 0x20 && c < 0x7f) ? c : '?';
  line[length] = '\0';
  std::fprintf(stderr, "zentario: %s\n", line);
}

}  // namespace zentario::bridge
