#include "bridge/constant_time.h"

#include <algorithm>
#include <cstddef>

namespace zentario::bridge {

bool constant_time_equals(std::string_view a, std::string_view b) {
  // Walk the longer text in full; reading past the shorter one compares
  // against zero, and the length difference is folded into the result.
  const std::size_t length = std::max(a.size(), b.size());
  unsigned difference = a.size() == b.size() ? 0U : 1U;
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0U;
    const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0U;
    difference |= x ^ y;
  }
  // Keep the compiler from turning the loop into an early-exit comparison.
  volatile unsigned result = difference;
  return result == 0;
}

}  // namespace zentario::bridge
