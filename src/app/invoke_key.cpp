/*
 * Builds the per-start invoke key from 16 fresh operating-system random bytes, returning the
 * random source's error unchanged or the 20-character Z85 text.
 */
#include "app/invoke_key.h"

#include <array>
#include <cstdint>

#include "base/os_random.h"
#include "base/z85.h"

namespace zentario {

Expected<std::string> make_invoke_key() {
  std::array<std::uint8_t, kInvokeKeyBytes> bytes{};
  if (auto filled = fill_from_os_random(bytes); !filled) return make_error(filled.error());
  return *z85_encode(bytes);  // 16 is a multiple of 4
}

}  // namespace zentario
